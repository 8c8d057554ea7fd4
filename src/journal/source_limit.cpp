/*
 * Counts lines in seconds that begin with a line's arrival, not on the clock's whole seconds. The
 * excess adds up across those seconds until due() or remaining() tells it and starts the count
 * over.
 */
#include "journal/source_limit.h"

namespace vardenkol {

bool SourceLimit::admit(Clock::time_point now) {
  if (now - second_ >= std::chrono::seconds(1)) {
    second_ = now;
    inSecond_ = 0;
  }
  if (inSecond_ < kPerSecond) {
    ++inSecond_;
    return true;
  }
  // Only the first line sets the time, so that a steady flood cannot keep postponing the report.
  if (leftOut_++ == 0) firstLeftOut_ = now;
  return false;
}

std::optional<std::string> SourceLimit::due(Clock::time_point now) {
  if (leftOut_ == 0 || now - firstLeftOut_ < kReportEvery) return std::nullopt;
  return remaining();
}

std::optional<SourceLimit::Clock::time_point> SourceLimit::nextDue() const {
  if (leftOut_ == 0) return std::nullopt;
  return firstLeftOut_ + kReportEvery;
}

std::optional<std::string> SourceLimit::remaining() {
  if (leftOut_ == 0) return std::nullopt;
  const std::size_t count = leftOut_;
  leftOut_ = 0;
  return std::to_string(count) + (count == 1 ? " line from " : " lines from ") + source_ +
         " left out";
}

}  // namespace vardenkol
