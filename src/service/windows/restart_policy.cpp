#include "service/windows/restart_policy.h"

#include <algorithm>

namespace vardenkol {

void RestartPolicy::started(Clock::time_point at) {
  starts_.push_back(at);
  if (starts_.size() > kBurst) starts_.pop_front();
}

RestartPolicy::Clock::duration RestartPolicy::delayAfter(Clock::time_point now) const {
  if (starts_.size() < kBurst) return kDelay;
  // The next start would be one too many within the interval: it waits until the oldest of
  // the last starts has left it.
  return std::max<Clock::duration>(kDelay, starts_.front() + kInterval - now);
}

}  // namespace vardenkol
