// After the wine suites: none of their processes runs on, neither a wineserver nor a program
// in a prefix, whichever way a case ended. Each carries the suites' mark in its environment.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "process_state.h"
#include "wait_until.h"

namespace {

using namespace std::chrono_literals;

TEST(WineSuites, LeaveNoProcessRunning) {
  // A prefix that went with a killed wine-run takes its guard a few seconds.
  std::vector<pid_t> left;
  const bool none = test_support::WaitUntil(
      [&] {
        left = test_support::ProcessesStartedWith(VARDENKOL_WINE_SUITE_MARK);
        return left.empty();
      },
      60s, 200ms);
  EXPECT_TRUE(none) << "still running:\n" << test_support::CommandLines(left);
}

}  // namespace
