#pragma once

#include <chrono>
#include <thread>

namespace test_support {

// Checks `condition` every `interval` until it holds; false when `patience` runs out first.
// For what other threads or processes do; where Qt's event loop must run meanwhile, use
// QTest::qWaitFor instead.
template <typename Condition>
[[nodiscard]] bool WaitUntil(
    Condition&& condition, std::chrono::milliseconds patience = std::chrono::seconds(10),
    std::chrono::steady_clock::duration interval = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(interval);
  }
  return true;
}

}  // namespace test_support
