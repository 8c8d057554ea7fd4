// The watcher's waits before each new start: a few seconds, and never more than a burst of
// starts within the interval.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "service/windows/restart_policy.h"

namespace {

using namespace std::chrono_literals;
using vardenkol::RestartPolicy;

// Times are offsets from one origin, which need not be a start: the last case begins at 10 s.
struct Case {
  const char* name;
  std::vector<std::chrono::seconds> starts;  // since the first
  std::chrono::seconds endedAt;
  std::chrono::seconds wait;
};

// Five starts within 120 s make a burst. The wait then lasts until the oldest of the last five is
// 120 s old: 0 + 120 - 13 = 107, and 60 + 120 - 126 = 54 with the start at 0 s no longer counted.
// It never drops below 3 s: 10 + 120 - 128 leaves 2, so 3 is expected.
TEST(RestartPolicyTest, WaitsAFewSecondsUntilABurstOfStartsThenUntilTheOldestHasLeft) {
  const Case cases[] = {
      {"first crash", {0s}, 10s, RestartPolicy::kDelay},
      {"four quick ones", {0s, 3s, 6s, 9s}, 10s, RestartPolicy::kDelay},
      {"the fifth within two minutes", {0s, 3s, 6s, 9s, 12s}, 13s, 107s},
      {"the burst's oldest long gone", {0s, 10s, 20s, 30s, 40s, 200s}, 201s, 3s},
      {"the last five counted", {0s, 60s, 100s, 110s, 115s, 125s}, 126s, 54s},
      {"the burst spread wider", {0s, 30s, 60s, 90s, 119s}, 119s, 3s},
      {"a burst that just fits", {10s, 20s, 30s, 40s, 50s}, 128s, 3s},
  };
  const auto origin = RestartPolicy::Clock::now();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RestartPolicy policy;
    for (const auto start : test.starts) policy.started(origin + start);
    EXPECT_EQ(std::chrono::ceil<std::chrono::seconds>(policy.delayAfter(origin + test.endedAt)),
              test.wait);
  }
}

}  // namespace
