#pragma once

#include <chrono>
#include <deque>

namespace vardenkol {

// When the watcher starts the program again: a few seconds after each end that was not its
// own, and never more than kBurst starts within kInterval, so that a program that crashes
// at once does not start again and again (its test run playing each time).
class RestartPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::seconds kDelay{3};
  static constexpr std::size_t kBurst = 5;
  static constexpr std::chrono::seconds kInterval{120};

  void started(Clock::time_point at);
  // The wait before the next start, the program having ended at `now`.
  Clock::duration delayAfter(Clock::time_point now) const;

 private:
  std::deque<Clock::time_point> starts_;  // the last kBurst
};

}  // namespace vardenkol
