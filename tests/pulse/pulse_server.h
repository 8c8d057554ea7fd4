#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace test_pulse {

// The null sink's channels, in the order of its interleaved frames.
inline constexpr std::array<const char*, 8> sink_channels{
    "front-left", "front-right", "front-center", "lfe",
    "rear-left",  "rear-right",  "side-left",    "side-right"};

// A private PulseAudio daemon with one 8-channel, 48 kHz null sink, in a runtime directory
// of its own. ALSA's "default" device reaches it through ALSA's pulse plugin, for this
// process after use_in_this_process() and for programs started with environment().
class PulseServer {
 public:
  // Whether pulseaudio and parec are installed; tests skip without them.
  static bool installed();

  // Starts the daemon and returns once it accepts clients; throws std::runtime_error with
  // the daemon's log when it does not.
  PulseServer();
  // Stops the daemon and removes its directory.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // Variables that make ALSA's default device and PulseAudio clients use this server.
  const Environment& environment() const { return environment_; }
  // Sets those variables here; call it before this process first uses ALSA.
  void use_in_this_process() const;
  // Stops the daemon now, as a sound server that goes away.
  void stop();
  // Starts the daemon again after stop(), at the same directory and address, and returns
  // once it accepts clients; throws std::runtime_error with its log when it does not.
  void start();

  const std::filesystem::path& directory() const { return directory_; }
  std::string server_address() const;

 private:
  std::filesystem::path directory_;
  Environment environment_;
  std::unique_ptr<ChildProcess> daemon_;
};

// The sink's monitor, recorded by parec as 32-bit float frames in sink_channels order.
class MonitorRecording {
 public:
  // Returns once parec is delivering frames; throws std::runtime_error when it does not.
  explicit MonitorRecording(const PulseServer& server);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // Ends the recording and returns its interleaved frames.
  std::vector<float> stop();

 private:
  std::filesystem::path path_;
  std::unique_ptr<ChildProcess> parec_;
};

// One channel of interleaved sink frames.
std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel);

}  // namespace test_pulse
