#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vardenkol {

// Lines that other code writes to standard error and repeats (ALSA's once a second while the
// sound server is gone): the first is written, its repeats are counted and told once a minute,
// and a line that stayed away for a whole minute is written again when it returns.
class RepeatCollapse {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kReportEvery = std::chrono::minutes(1);
  // Lines followed at once; a further new line is written every time, uncounted.
  static constexpr std::size_t kFollowedLines = 64;

  // Whether `line`, seen at `now`, is to be written.
  bool admit(const std::string& line, Clock::time_point now);
  // The reports due at `now`, one for each line that repeated in its last minute.
  std::vector<std::string> due(Clock::time_point now);
  // The reports of every line that repeated since its last report, at once: before the
  // program ends, so that its last minute is not lost.
  std::vector<std::string> remaining();
  // When the next report or forgetting is due; nothing while no line is followed.
  std::optional<Clock::time_point> nextDue() const;

 private:
  struct Followed {
    Clock::time_point since;
    std::size_t repeats = 0;
  };
  std::map<std::string, Followed> lines_;
};

}  // namespace vardenkol
