#include "app/service_watchdog.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace vardenkol {

ServiceWatchdog::ServiceWatchdog() {
  std::uint64_t microseconds = 0;
  // Nothing when the unit asked for no watchdog, or for one of another process.
  if (sd_watchdog_enabled(0, &microseconds) <= 0) return;
  enabled_ = true;
  const auto period = std::chrono::microseconds(microseconds);
  timer_.setInterval(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(period / 2),
                              std::chrono::milliseconds(1)));
  QObject::connect(&timer_, &QTimer::timeout, [] { ping(); });
}

void ServiceWatchdog::start() {
  if (!enabled_) return;
  ping();
  timer_.start();
}

void ServiceWatchdog::ping() {
  // A lost ping is made up by the next one; the program goes on either way.
  sd_notify(0, "WATCHDOG=1");
}

}  // namespace vardenkol
