#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "box_driver.h"
#include "temporary_directory.h"

namespace test_windows {

// The interface box as a wine prefix's COM1. The prefix names the box's `com1` link, never its
// pseudo-terminal: a box unplugged and plugged in again is the same COM1 on a new
// pseudo-terminal, and a program that outlived its box never opens the next one's line.
class ComOneBox {
 public:
  explicit ComOneBox(std::chrono::milliseconds answerDelay);

  // scripts/wine-run's options that make the box the prefix's COM1.
  std::vector<std::string> wineRunOptions() const;

  bool pluggedIn() const { return box_ != nullptr; }
  e2e::BoxDriver& box() { return *box_; }
  void unplug() { box_.reset(); }
  void plugIn();

 private:
  test_support::TemporaryDirectory home_{"vardenkol-wine-line"};
  std::chrono::milliseconds answerDelay_;
  std::unique_ptr<e2e::BoxDriver> box_;
};

}  // namespace test_windows
