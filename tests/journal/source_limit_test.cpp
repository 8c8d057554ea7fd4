// What one source of others' lines may write, on a clock of the test's own.

#include "journal/source_limit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

TEST(SourceLimit, TenThousandLinesASecondWriteFiftyAndAreToldOnceAMinute) {
  SourceLimit limit("standard error");
  SourceLimit::Clock::time_point now{};
  std::size_t written = 0;
  std::vector<std::string> reports;
  for (int second = 0; second < 90; ++second) {
    for (int line = 0; line < 10000; ++line, now += 100us) {
      // Lines come 100 us apart, so 10000 fill one second and the loop spans 90 s. One report
      // falls due after about a minute; what is left out later stays for remaining() to tell.
      if (auto report = limit.due(now)) reports.push_back(*report);
      written += limit.admit(now) ? 1 : 0;
    }
  }
  EXPECT_EQ(written, 90 * SourceLimit::kPerSecond);
  ASSERT_EQ(reports.size(), 1u) << "one report a minute";
  const std::optional<std::string> last = limit.remaining();
  ASSERT_TRUE(last);
  EXPECT_EQ(limit.remaining(), std::nullopt) << "told once";
  // Every line is written or counted in a report.
  const auto count = [](const std::string& report) { return std::stoul(report); };
  // stoul reads the number a report starts with, so written and left-out lines must add up to all
  // 900000.
  EXPECT_EQ(written + count(reports[0]) + count(*last), 90u * 10000u);
  EXPECT_TRUE(last->ends_with(" lines from standard error left out")) << *last;
}

TEST(SourceLimit, ASourceWithinItsRateLosesNothingAndIsNeverReported) {
  SourceLimit limit("Qt");
  SourceLimit::Clock::time_point now{};
  // One line every 20 ms is 50 a second, which the limit still lets through whole.
  for (int line = 0; line < 1000; ++line, now += 20ms) EXPECT_TRUE(limit.admit(now));
  EXPECT_EQ(limit.nextDue(), std::nullopt);
  EXPECT_EQ(limit.remaining(), std::nullopt);
}

TEST(SourceLimit, OneLineLeftOutIsToldInTheSingular) {
  SourceLimit limit("Qt");
  SourceLimit::Clock::time_point now{};
  // The <= admits one line more than kPerSecond, all at the same instant, so exactly one is left
  // out and its report falls due a full interval later.
  for (std::size_t line = 0; line <= SourceLimit::kPerSecond; ++line) limit.admit(now);
  EXPECT_EQ(limit.nextDue(), now + SourceLimit::kReportEvery);
  EXPECT_EQ(limit.due(now + 59s), std::nullopt);
  EXPECT_EQ(limit.due(now + 1min), "1 line from Qt left out");
}

}  // namespace
}  // namespace vardenkol
