/*
 * Turns a journal entry into the text that goes out, with a numeric priority prefix for journald,
 * or with the time and a priority word for other outputs.
 */
#include "journal/journal_line.h"

#include <cstdio>

#include "core/local_time.h"

namespace vardenkol {
namespace {

// Info falls through to the empty word, so ordinary lines carry no prefix.
const char* PriorityWord(Priority priority) {
  switch (priority) {
    case Priority::Error:
      return "error: ";
    case Priority::Warning:
      return "warning: ";
    case Priority::Info:
      break;
  }
  return "";
}

}  // namespace

std::string FormatLine(Priority priority, const std::string& text, bool toJournald,
                       std::chrono::system_clock::time_point at) {
  if (toJournald) return "<" + std::to_string(static_cast<int>(priority)) + ">" + OneLine(text);
  // Only the part below a second is kept: 12345 ms since the epoch gives 345, printed as ".345 ".
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d ", static_cast<int>(millis));
  return DateAndTimeOfDay(at) + fraction + PriorityWord(priority) + OneLine(text);
}

std::string DroppedLines(std::size_t count) {
  return std::to_string(count) + " journal lines dropped: standard error was too slow";
}

}  // namespace vardenkol
