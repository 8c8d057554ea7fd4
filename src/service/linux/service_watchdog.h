#pragma once

#include <QTimer>
#include <chrono>
#include <optional>
#include <string>

#include "core/journal.h"
#include "service/linux/service_notifier.h"

namespace vardenkol {

// How often to ping the watchdog for the period WATCHDOG_USEC gives in microseconds: at half
// the period, within what a timer can follow without spinning. A period out of that range
// is clamped, and a garbled one ignored (no pings), each with a warning in the journal.
std::optional<std::chrono::milliseconds> PingInterval(const std::string& microseconds,
                                                      Journal& journal);

// Tells systemd's watchdog, when the unit asks for one, that the event loop still runs. A
// program that hangs stops telling it, and systemd ends it and starts it again. The pings
// are asked for by a timer of the event loop, so they go on inside every box and wait, and
// stop only when the loop itself is stuck; the notifier sends them, so a manager that does
// not read its socket holds the loop up no more than a missing one. Outside systemd it does
// nothing.
class ServiceWatchdog {
 public:
  static constexpr std::chrono::milliseconds kShortestPing{10};
  static constexpr std::chrono::milliseconds kLongestPing = std::chrono::hours(24);

  // As WATCHDOG_USEC and WATCHDOG_PID ask.
  ServiceWatchdog(ServiceNotifier& notifier, Journal& journal);

  // Whether the unit asked for pings from this process.
  bool enabled() const { return enabled_; }

  // Pings at once, then at the interval.
  void start();

 private:
  ServiceNotifier& notifier_;
  bool enabled_ = false;
  QTimer timer_;
};

}  // namespace vardenkol
