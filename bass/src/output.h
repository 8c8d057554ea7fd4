#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bass/speaker.h"

namespace bass {

// The sound server's sink that an output which follows the server's sinks plays on now.
struct SinkPlace {
  bool followed = false;  // false for an output that does not follow them
  std::string name;       // empty while on none
  bool seven_one = false;
  bool is_default = false;  // the server's default sink
  bool operator==(const SinkPlace&) const = default;
};

// The device's own period, where the output knows it.
struct DevicePeriod {
  std::uint32_t frames = 0;
  bool smallest = false;  // the smallest the system's engine offers, asked for as such
};

// How an output that rests is woken; any thread may call it.
class Waker {
 public:
  virtual ~Waker() = default;
  virtual void wake() = 0;
};

// What an output asks of the mixer, from the output's own thread.
class Renderer {
 public:
  virtual ~Renderer() = default;
  // Fills `frames` interleaved frames. Never blocks, allocates or touches a file. The engine
  // times these calls, so an output that its server stops asking needs no watch of its own:
  // call render for every request the server makes, and nothing when it makes none.
  virtual void render(float* interleaved, std::size_t frames) = 0;
  // The device ran out of frames before the next period reached it: an underrun, told once
  // however long it lasts.
  virtual void underrun() = 0;
  // The device has gone away; render is not called again.
  virtual void device_lost() = 0;
  // The output plays on another sink of its server now; seldom, so it may take a lock.
  virtual void placed(const SinkPlace& place) = 0;
  // Whether the latest render mixed any stream.
  virtual bool sounded() { return true; }
  // `waker` is called at the next start of a stream, or at once when one started since the
  // latest render. An output that rests asks for no frames until then; one that plays
  // silence may write the start over it at once. Not in a period's path: it may lock.
  virtual void rest(std::shared_ptr<Waker> waker) { waker->wake(); }
};

// An open playback device of 32-bit float frames that pulls them from a Renderer on a
// thread of its own. Destroying it stops that thread.
class Output {
 public:
  virtual ~Output() = default;
  // The speaker each interleaved slot carries; nothing for a slot of another position.
  virtual std::vector<std::optional<Speaker>> layout() const = 0;
  // What it plays through, for the output's report: "PipeWire", "PulseAudio", "ALSA".
  virtual const char* name() const = 0;
  // Called once; render runs from then until destruction or loss of the device. The output's
  // thread holds `renderer` until it ends, which may be after the output has gone.
  virtual void start(std::shared_ptr<Renderer> renderer) = 0;
  // False for a device on simulated time, whose periods come when a test lets them: a pause
  // there is no server that stopped asking.
  virtual bool on_wall_clock() const { return true; }
  virtual DevicePeriod device_period() const { return {}; }
};

struct OpenedOutput {
  std::unique_ptr<Output> output;
  int error = 0;  // a BASS code when output is null
};

// Opens the default output device with this rate and number of channels.
using OutputOpener = std::function<OpenedOutput(std::uint32_t rate, int channels)>;

}  // namespace bass
