#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace vardenkol {

// The lines of one source of others' lines (what libraries write to standard error, Qt's
// messages): at most kPerSecond of them a second are written, so that a library that writes
// without end cannot fill a disk; the rest are counted and told once a minute.
class SourceLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kPerSecond = 50;
  static constexpr auto kReportEvery = std::chrono::minutes(1);

  explicit SourceLimit(std::string source) : source_(std::move(source)) {}

  // Whether a line of the source, seen at `now`, is to be written.
  bool admit(Clock::time_point now);
  // "N lines from <source> left out", a minute after the first of them was left out.
  std::optional<std::string> due(Clock::time_point now);
  // When that report is due; nothing while no line is left out.
  std::optional<Clock::time_point> nextDue() const;
  // The report of what is left out and not told yet, at once: before the program ends.
  std::optional<std::string> remaining();

 private:
  std::string source_;
  Clock::time_point second_{};
  std::size_t inSecond_ = 0;
  std::size_t leftOut_ = 0;
  Clock::time_point firstLeftOut_{};
};

}  // namespace vardenkol
