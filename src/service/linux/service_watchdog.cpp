/*
 * Turns the watchdog period from the environment into a timer that asks the notifier for pings.
 * The constructor decides whether pings are wanted and sets the interval, but nothing is sent
 * before start(). The timer needs a running event loop, and the notifier must outlive this object.
 */
#include "service/linux/service_watchdog.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace vardenkol {
namespace {

std::string Milliseconds(std::chrono::milliseconds interval) {
  return std::to_string(interval.count()) + " ms";
}

}  // namespace

// "30000000" gives a ping every 15000 ms.
std::optional<std::chrono::milliseconds> PingInterval(const std::string& microseconds,
                                                      Journal& journal) {
  const std::string given = "service watchdog: WATCHDOG_USEC=\"" + microseconds + "\"";
  std::uint64_t period = 0;
  const char* end = microseconds.data() + microseconds.size();
  const auto [stop, error] = std::from_chars(microseconds.data(), end, period);
  // Text after the digits, as in "30s", leaves stop short of the end. Empty text does not, so the
  // error is tested too. A number too large for 64 bits passes here and is treated as too long a
  // period below.
  if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) {
    journal.write(Priority::Warning, given + " is no number of microseconds: no pings");
    return std::nullopt;
  }
  // Halving also brings the largest 64-bit period within the range of a signed 64-bit count.
  const auto half = error == std::errc() ? std::chrono::microseconds(period / 2)
                                         : std::chrono::microseconds::max();
  constexpr auto kShortest = ServiceWatchdog::kShortestPing;
  constexpr auto kLongest = ServiceWatchdog::kLongestPing;
  // A period of 19999 gives 9999 microseconds, just under the 10 ms limit.
  if (half < kShortest) {
    journal.write(Priority::Warning,
                  given + " is too short a period: pinging every " + Milliseconds(kShortest));
    return kShortest;
  }
  if (half > kLongest) {
    journal.write(Priority::Warning,
                  given + " is too long a period: pinging every " + Milliseconds(kLongest));
    return kLongest;
  }
  // The cast drops the fraction, so rounding never puts a ping later than half the period: 25001
  // gives 12 ms.
  return std::chrono::duration_cast<std::chrono::milliseconds>(half);
}

ServiceWatchdog::ServiceWatchdog(ServiceNotifier& notifier, Journal& journal)
    : notifier_(notifier) {
  const char* microseconds = std::getenv("WATCHDOG_USEC");
  const char* pid = std::getenv("WATCHDOG_PID");
  // Nothing when the unit asked for no watchdog, or for one of another process.
  if (microseconds == nullptr || (pid != nullptr && pid != std::to_string(getpid()))) return;
  const auto interval = PingInterval(microseconds, journal);
  if (!interval) return;
  enabled_ = true;
  timer_.setInterval(*interval);
  QObject::connect(&timer_, &QTimer::timeout, [this] { notifier_.ping(); });
}

// The first ping goes out now because the timer first fires only after a whole interval.
void ServiceWatchdog::start() {
  if (!enabled_) return;
  notifier_.ping();
  timer_.start();
}

}  // namespace vardenkol
