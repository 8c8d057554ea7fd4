/*
 * Checks that QtEventPump lets timers fire while it waits, sleeps instead of spinning, and returns
 * at its limit.
 */
#include "ui/linux/qt_event_pump.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <ctime>

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

TEST(QtEventPump, AWaitLoopRunsNestedTicksWithoutSpinning) {
  QtEventPump pump;
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(50ms);

  // Counts processor time, not elapsed time, so a sleeping wait adds almost nothing.
  const std::clock_t cpuBefore = std::clock();
  const auto start = pump.now();
  auto waited = 0ms;
  while (waited < 2s) {
    // Passes only the time left, since a call may return early: after 50 ms the next limit is 1950
    // ms.
    pump.processEvents(2s - waited);
    waited = std::chrono::duration_cast<std::chrono::milliseconds>(pump.now() - start);
  }
  const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;

  EXPECT_LT(waited, 2100ms) << "the last wait overran its limit";
  // A 50 ms timer fires about 40 times in two seconds; 30 leaves room for a busy machine.
  EXPECT_GE(ticks, 30);
  // A spinning loop would burn the whole two seconds.
  EXPECT_LT(cpuSeconds, 0.5);
}

TEST(QtEventPump, ReturnsAtTheLimitWhenNothingHappens) {
  QtEventPump pump;
  QCoreApplication::processEvents();  // whatever earlier tests left pending
  const auto start = pump.now();
  pump.processEvents(100ms);
  const auto took = pump.now() - start;
  EXPECT_GE(took, 90ms);
  EXPECT_LT(took, 1s);
}

}  // namespace
}  // namespace vardenkol
