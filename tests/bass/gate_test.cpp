// The gate between a device's thread and what it reaches: closing it waits for the visit under
// way, and no visit comes after.

#include "bass/gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

TEST(Gate, CloseWaitsForTheVisitUnderWayAndLetsNoneIn) {
  int target = 0;
  bass::Gate<int> gate(target);
  std::atomic<bool> closed{false};
  std::thread closer;
  const bool passed = gate.pass([&](int& visited) {
    closer = std::thread([&] {
      gate.close();
      closed = true;
    });
    EXPECT_FALSE(test_support::WaitUntil([&] { return closed.load(); }, 100ms))
        << "closed under a visit";
    visited = 1;
  });
  closer.join();
  EXPECT_TRUE(passed);
  EXPECT_EQ(target, 1);
  EXPECT_FALSE(gate.pass([](int& visited) { visited = 2; }));
  EXPECT_EQ(target, 1);
}

}  // namespace
}  // namespace bass_test
