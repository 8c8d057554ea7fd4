#include "ui/linux/qt_event_pump.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace vardenkol {

std::chrono::steady_clock::time_point QtEventPump::now() {
  return std::chrono::steady_clock::now();
}

void QtEventPump::processEvents(std::chrono::milliseconds limit) {
  // With nothing pending, the event loop sleeps until an event comes or this timer
  // fires at the limit, instead of returning at once and letting the caller spin.
  QTimer limitReached;
  limitReached.setSingleShot(true);
  limitReached.setTimerType(Qt::PreciseTimer);
  limitReached.start(std::max(limit, std::chrono::milliseconds::zero()));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace vardenkol
