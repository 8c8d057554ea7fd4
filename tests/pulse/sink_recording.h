#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "sound_server.h"

namespace test_pulse {

// The sink's monitor recorded by parec through a pipe, readable while it runs, with the time
// each read returned.
//
// A read's frames had all reached the sink by the time it returned, so the last of them
// reached it no later than then, and frame f of k frames read so far no later than the
// read's time less (k - f) / 48000 s. The tightest of these bounds among the reads within a
// second of f places f on the steady clock; what remains in it is the recorder's smallest
// delay, the same for every player. Bounds from nearby reads only, because a server's monitor
// can drop or repeat frames now and then, so the count drifts from its clock.
class SinkRecording {
 public:
  using Clock = std::chrono::steady_clock;

  // Returns once frames arrive; throws std::runtime_error when none do.
  explicit SinkRecording(const SoundServer& server);
  ~SinkRecording();
  SinkRecording(const SinkRecording&) = delete;
  SinkRecording& operator=(const SinkRecording&) = delete;

  // The interleaved frames so far, in sink_channels order.
  std::vector<float> frames() const;
  // One channel of the frames so far.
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
  void read_all(const std::stop_token& stop);
  // Ends parec and the reader, whatever state they are in; again is harmless.
  void stop();
  Clock::time_point bound_of(std::size_t frame) const;

  std::filesystem::path pipe_;
  std::unique_ptr<test_support::ChildProcess> parec_;
  int fd_ = -1;
  mutable std::mutex mutex_;
  std::vector<float> samples_;
  std::vector<Read> reads_;
  std::jthread reader_;  // last: it goes first, while what it fills still stands
};

// One channel of interleaved sink frames.
std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel);

}  // namespace test_pulse
