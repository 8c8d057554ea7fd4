#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "child_process.h"
#include "sound_server.h"

namespace test_pulse {

// The sink's monitor, recorded by parec as 32-bit float frames in sink_channels order.
class MonitorRecording {
 public:
  // Returns once parec is delivering frames; throws std::runtime_error when it does not.
  explicit MonitorRecording(const SoundServer& server);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // The interleaved frames recorded so far, while parec goes on.
  std::vector<float> frames_so_far() const;
  // Ends the recording and returns its interleaved frames.
  std::vector<float> stop();

 private:
  std::filesystem::path path_;
  std::unique_ptr<ChildProcess> parec_;
};

// One channel of interleaved sink frames.
std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel);

}  // namespace test_pulse
