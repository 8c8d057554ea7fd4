#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound_server.h"

namespace sink_bench {

using Clock = std::chrono::steady_clock;

// The sink's monitor recorded by parec through a pipe, with the time each read returned.
//
// A read's frames had all reached the sink by the time it returned, so the last of them
// reached it no later than then, and frame f of k frames read so far no later than the
// read's time less (k - f) / 48000 s. The tightest of these bounds among the reads within a
// second of f places f on the clock of the triggers; what remains in it is the recorder's
// smallest delay, the same for every player. Bounds from nearby reads only, because a
// server's monitor can drop or repeat frames now and then, so the count drifts from its clock.
class SinkRecording {
 public:
  // Returns once frames arrive; throws std::runtime_error when none do.
  explicit SinkRecording(const test_pulse::SoundServer& server);
  ~SinkRecording();
  SinkRecording(const SinkRecording&) = delete;
  SinkRecording& operator=(const SinkRecording&) = delete;

  // One channel of the frames so far, as sink_channels orders them.
  std::vector<float> channel(std::size_t index) const;
  // When `frame` reached the sink, at the latest.
  Clock::time_point time_of(std::size_t frame) const;
  // The first frame that reached the sink at `time` or later.
  std::size_t frame_at(Clock::time_point time) const;

 private:
  struct Read {
    Clock::time_point returned;
    std::size_t frames_so_far;
  };
  void read_all();

  std::filesystem::path pipe_;
  std::unique_ptr<test_pulse::ChildProcess> parec_;
  int fd_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::vector<Read> reads_;
};

}  // namespace sink_bench
