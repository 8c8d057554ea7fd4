#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace bass {

// How long an output has gone without asking the mixer for frames. The engine feeds it from
// every render, whatever the output, so that a server that stops driving a stream that is
// still connected (a session manager gone, a server frozen) is seen the same way on each.
class SilenceWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // A gap between two asks this long is told as a stall.
  static constexpr auto stall = std::chrono::seconds(1);
  // This long without an ask while a channel plays, and the output is given up.
  static constexpr auto limit = std::chrono::seconds(2);

  // Output's thread, at each render: `playing` when a stream was mixed in it.
  void asked(Clock::time_point now, bool playing);
  // Caller's thread: a stream started.
  void started(Clock::time_point now);
  // Device thread, before a new output starts.
  void restart(Clock::time_point now);
  // Caller's thread: a start wakes an output that rested since its last ask.
  void woke(Clock::time_point now);
  // Device thread: how long the output has gone unasked while a channel plays, once that
  // reaches the limit.
  std::optional<Clock::duration> silent(Clock::time_point now) const;
  // Device thread: the output was given up after `gap`.
  void gave_up(Clock::duration gap);

  std::uint64_t stalls() const { return stalls_.load(); }
  std::chrono::milliseconds last_stall() const {
    return std::chrono::milliseconds(last_stall_ms_.load());
  }
  std::uint64_t given_up() const { return given_up_.load(); }

 private:
  void count_stall(Clock::duration gap);

  // Nanoseconds of the clock; 0 for never.
  std::atomic<std::int64_t> last_asked_{0};
  std::atomic<std::int64_t> started_at_{0};
  std::atomic<bool> playing_{false};
  std::atomic<std::uint64_t> stalls_{0};
  std::atomic<std::int64_t> last_stall_ms_{0};
  std::atomic<std::uint64_t> given_up_{0};
};

}  // namespace bass
