/*
 * Has parec write the sink's monitor to a file in the server's directory and reads the samples
 * back from there. The constructor waits for the first bytes, so frames_so_far() can be used while
 * the file grows; stop() ends parec before reading it a last time.
 */
#include "monitor_recording.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>

namespace test_pulse {

MonitorRecording::MonitorRecording(const SoundServer& server)
    : path_(server.directory() / "monitor.raw") {
  parec_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec", "--server=" + server.server_address(),
                               "--device=" + sink_name + ".monitor", "--raw", "--format=float32le",
                               "--rate=48000", "--channels=8",
                               "--channel-map=" + joined_sink_channels(), "--latency-msec=10"},
      server.environment(), path_.string());
  // A fresh server's monitor can stay silent for a second or two.
  const auto has_frames = [this] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(path_, missing);
    return !missing && size > 0;
  };
  if (!wait_for(has_frames)) {
    throw std::runtime_error("parec recorded nothing:\n" + contents_of(path_.string() + ".log"));
  }
}

MonitorRecording::~MonitorRecording() {
  parec_.reset();
}

std::vector<float> MonitorRecording::stop() {
  parec_->stop(SIGINT);
  return frames_so_far();
}

std::vector<float> MonitorRecording::frames_so_far() const {
  std::ifstream file(path_, std::ios::binary);
  std::vector<float> frames(std::filesystem::file_size(path_) / sizeof(float));
  file.read(reinterpret_cast<char*>(frames.data()),
            static_cast<std::streamsize>(frames.size() * sizeof(float)));
  // Drops a frame that is only partly written: with eight channels, 1003 floats become 1003 / 8 *
  // 8 = 1000.
  frames.resize(frames.size() / sink_channels.size() * sink_channels.size());
  return frames;
}

// Starts at the channel's place in the first frame and steps a frame at a time: channel 2 of eight
// takes samples 2, 10, 18.
std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel) {
  std::vector<float> samples;
  for (std::size_t i = channel; i < frames.size(); i += sink_channels.size()) {
    samples.push_back(frames[i]);
  }
  return samples;
}

}  // namespace test_pulse
