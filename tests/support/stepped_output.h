#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "installed_output.h"

namespace bass_test {

// A sound card on simulated time: once installed, BASS_Init opens an output whose thread
// renders exactly as many frames as the caller allows, as fast as the machine can. The
// mixer still runs on a thread of its own, as with a real device, but hours of playing
// time pass in minutes and a fuzz input plays without waiting for a real clock. After each
// period it waits for the library's disk thread, so no speed starves a stream.
class SteppedDevice {
 public:
  static constexpr std::size_t period_frames = 256;

  // Installs a new device in the sound card's place, until the result goes.
  static Installed<SteppedDevice> install();

  // Lets the mixer render `frames` more frames and waits until it has (at once when no
  // output is open or the device was unplugged).
  void advance(std::size_t frames);
  // Frames rendered since the device was installed.
  std::size_t frames_mixed() const;
  // Makes the device go away, as a pulled USB card or a stopped sound server does.
  void unplug();

 private:
  friend class SteppedOutput;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t allowed_ = 0;
  std::size_t mixed_ = 0;
  bool open_ = false;
  bool unplugged_ = false;
};

}  // namespace bass_test
