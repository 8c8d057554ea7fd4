#pragma once

#include <QTimer>

namespace vardenkol {

// Tells systemd's watchdog, when the unit asks for one, that the event loop still runs. A
// program that hangs stops telling it, and systemd ends it and starts it again. The pings
// come from a timer of the event loop, so they go on inside every box and wait, and stop
// only when the loop itself is stuck. Outside systemd it does nothing.
class ServiceWatchdog {
 public:
  ServiceWatchdog();

  // Pings at once, then at half the period the service manager gave.
  void start();

 private:
  static void ping();

  bool enabled_ = false;
  QTimer timer_;
};

}  // namespace vardenkol
