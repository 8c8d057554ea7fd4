/*
 * Keeps the latest text of each kind of event, already stamped with its time, and joins them into
 * one line when asked.
 */
#include "core/service_status.h"

#include "core/local_time.h"

namespace vardenkol {

void ServiceStatus::sensorEvent(const std::string& what, Clock::time_point at) {
  lastSensor_ = what + " at " + TimeOfDay(at);
}

void ServiceStatus::failed(const std::string& what, Clock::time_point at) {
  lastFailure_ = what + " at " + TimeOfDay(at);
}

// Holds one box only: a second replaces the first, and a single boxClosed() clears it.
void ServiceStatus::boxOpened(const std::string& text, Clock::time_point at) {
  box_ = "box waiting for OK since " + TimeOfDay(at) + ": " + text;
}

std::string ServiceStatus::text() const {
  std::string line = "link: " + link_ + "; last sensor: " + lastSensor_ +
                     "; plays: " + std::to_string(plays_) + "; last failure: " + lastFailure_;
  if (box_) line += "; " + *box_;
  return line;
}

}  // namespace vardenkol
