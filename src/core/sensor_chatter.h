#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/channel_count.h"
#include "core/journal.h"

namespace vardenkol {

// Journals the sensor masks of the frames: one line per change, but no more than a few a
// second. Changes beyond those are held back and told as one summary when their second is
// over, so a flapping sensor cannot flood the journal.
class SensorChatter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kLinesPerSecond = 4;

  explicit SensorChatter(Journal& journal) : journal_(journal) {}

  // Returns whether the mask differs from the one before.
  bool frame(std::uint8_t mask, Clock::time_point now);
  // Writes the summary once the second of the changes held back has passed.
  void flush(Clock::time_point now);

 private:
  void summarise();

  Journal& journal_;
  std::optional<std::uint8_t> last_;
  Clock::time_point secondStart_{};
  int linesThisSecond_ = 0;
  std::array<int, kChannelCount> heldBack_{};
};

// "Kanaal 1, Kanaal 3 active", or "all free".
std::string DescribeSensors(std::uint8_t mask);

}  // namespace vardenkol
