// Lines of others that repeat, on a clock of the test's own.

#include "journal/repeat_collapse.h"

#include <gtest/gtest.h>

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

const std::string kAlsa = "ALSA lib pulse.c:242:(pulse_connect) PulseAudio: Unable to connect";

class Repeats : public ::testing::Test {
 protected:
  // The line once a second for `seconds`, from `now` on; how many of them were written.
  int everySecond(const std::string& line, int seconds) {
    int written = 0;
    for (int second = 0; second < seconds; ++second, now += 1s) {
      // Asked before the line is admitted, so a repeat that arrives just as a window ends counts
      // in the next one.
      for (const std::string& report : repeats.due(now)) reports.push_back(report);
      written += repeats.admit(line, now) ? 1 : 0;
    }
    return written;
  }

  RepeatCollapse repeats;
  RepeatCollapse::Clock::time_point now{};
  std::vector<std::string> reports;
};

TEST_F(Repeats, ALineOnceASecondIsWrittenOnceThenCountedOnceAMinute) {
  // Second 0 is written and seconds 1 to 59 make 59 repeats. The line at second 60 opens the next
  // count, which reaches 60 by second 119. The 30 from second 120 on are still untold when the
  // loop ends.
  EXPECT_EQ(everySecond(kAlsa, 150), 1);
  EXPECT_EQ(reports, (std::vector<std::string>{
                         "repeated 59 times in the last minute: " + kAlsa,
                         "repeated 60 times in the last minute: " + kAlsa,
                     }));
}

TEST_F(Repeats, TheLastRepeatsAreToldAMinuteAfterTheirWindowOpened) {
  EXPECT_EQ(everySecond(kAlsa, 10), 1);
  // The clock stands at 10 s, but the minute runs from the first line at 0 s, not from the latest
  // repeat.
  EXPECT_EQ(repeats.nextDue(), RepeatCollapse::Clock::time_point{} + 1min);
  EXPECT_EQ(repeats.due(RepeatCollapse::Clock::time_point{} + 1min),
            std::vector<std::string>{"repeated 9 times in the last minute: " + kAlsa});
}

TEST_F(Repeats, ALineThatStayedAwayAWholeMinuteIsWrittenAgainWhenItReturns) {
  EXPECT_EQ(everySecond(kAlsa, 1), 1);
  // The clock goes from 1 s to 62 s, past the window's end at 60 s. With no repeat to tell, due
  // drops the line silently, and it counts as new again.
  now += 61s;
  EXPECT_TRUE(repeats.due(now).empty()) << "it never repeated";
  EXPECT_EQ(repeats.nextDue(), std::nullopt);
  EXPECT_TRUE(repeats.admit(kAlsa, now));
}

TEST_F(Repeats, DifferentLinesAreEachWrittenAndCountedApart) {
  EXPECT_TRUE(repeats.admit("one", now));
  EXPECT_TRUE(repeats.admit("two", now));
  EXPECT_FALSE(repeats.admit("one", now));
  EXPECT_EQ(repeats.due(now + 1min),
            std::vector<std::string>{"repeated 1 time in the last minute: one"});
}

TEST_F(Repeats, BeyondTheLinesItFollowsEveryNewLineIsWritten) {
  for (std::size_t line = 0; line < RepeatCollapse::kFollowedLines; ++line) {
    EXPECT_TRUE(repeats.admit("line " + std::to_string(line), now));
  }
  EXPECT_TRUE(repeats.admit("one more", now));
  EXPECT_TRUE(repeats.admit("one more", now)) << "not followed, so not held back";
  EXPECT_FALSE(repeats.admit("line 0", now));
}

}  // namespace
}  // namespace vardenkol
