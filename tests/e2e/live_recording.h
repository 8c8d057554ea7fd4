#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound_server.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

// The sink's monitor recorded by parec through a pipe, readable while it runs, with the
// time at which each frame was heard.
class LiveRecording {
 public:
  // Returns once frames arrive; throws std::runtime_error when none do.
  explicit LiveRecording(const test_pulse::SoundServer& server);
  ~LiveRecording();
  LiveRecording(const LiveRecording&) = delete;
  LiveRecording& operator=(const LiveRecording&) = delete;

  // The interleaved frames so far, in the sink's channel order.
  std::vector<float> frames() const;
  // When `frame` was heard. The sink plays in real time, so frame n is heard n/48000 s
  // after frame 0; when frame 0 was heard is bounded by each read (its frames were heard
  // by then) and the tightest bound is taken.
  Clock::time_point timeOf(std::size_t frame) const;

 private:
  void read();

  std::filesystem::path pipe_;
  std::unique_ptr<test_pulse::ChildProcess> parec_;
  int fd_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<float> samples_;
  Clock::time_point firstFrame_ = Clock::time_point::max();
};

}  // namespace e2e
