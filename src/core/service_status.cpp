#include "core/service_status.h"

#include <ctime>

namespace vardenkol {

std::string TimeOfDay(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);  // Windows's own, with the arguments the other way round
#else
  localtime_r(&seconds, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

void ServiceStatus::sensorEvent(const std::string& what, Clock::time_point at) {
  lastSensor_ = what + " at " + TimeOfDay(at);
}

void ServiceStatus::failed(const std::string& what, Clock::time_point at) {
  lastFailure_ = what + " at " + TimeOfDay(at);
}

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
