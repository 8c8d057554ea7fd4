/*
 * Holds back repeats of a line by its exact text. admit() decides at once and counts, while due()
 * turns the counts into reports and forgets lines that stayed quiet; nextDue() tells when to call
 * it again. Entries leave only through due() or remaining(), so without those calls a followed
 * line stays held back.
 */
#include "journal/repeat_collapse.h"

#include <algorithm>

namespace vardenkol {
namespace {

std::string Repeated(const std::string& line, std::size_t repeats) {
  return "repeated " + std::to_string(repeats) + (repeats == 1 ? " time" : " times") +
         " in the last minute: " + line;
}

}  // namespace

bool RepeatCollapse::admit(const std::string& line, Clock::time_point now) {
  const auto followed = lines_.find(line);
  if (followed != lines_.end()) {
    ++followed->second.repeats;
    return false;
  }
  if (lines_.size() < kFollowedLines) lines_.emplace(line, Followed{now});
  return true;
}

std::vector<std::string> RepeatCollapse::due(Clock::time_point now) {
  std::vector<std::string> reports;
  for (auto line = lines_.begin(); line != lines_.end();) {
    Followed& followed = line->second;
    if (now - followed.since < kReportEvery) {
      ++line;
    } else if (followed.repeats == 0) {
      line = lines_.erase(line);
    } else {
      reports.push_back(Repeated(line->first, followed.repeats));
      // Starts a new minute at zero but keeps following the line, so its next occurrence is
      // counted and not admitted.
      followed = Followed{now};
      ++line;
    }
  }
  return reports;
}

std::vector<std::string> RepeatCollapse::remaining() {
  std::vector<std::string> reports;
  for (const auto& [line, followed] : lines_) {
    if (followed.repeats > 0) reports.push_back(Repeated(line, followed.repeats));
  }
  lines_.clear();
  return reports;
}

std::optional<RepeatCollapse::Clock::time_point> RepeatCollapse::nextDue() const {
  if (lines_.empty()) return std::nullopt;
  // A full scan, as the map is ordered by text, not by time.
  const auto earliest = std::min_element(
      lines_.begin(), lines_.end(),
      [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
  return earliest->second.since + kReportEvery;
}

}  // namespace vardenkol
