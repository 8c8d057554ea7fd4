/*
 * Formats a wall-clock moment in local time, to the second; both public functions go through one
 * strftime helper.
 */
#include "core/local_time.h"

#include <ctime>

#include "core/local_calendar.h"

namespace vardenkol {
namespace {

std::string Local(std::chrono::system_clock::time_point at, const char* format) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  const std::tm local = LocalCalendar(seconds);
  char text[32];
  // The length excludes the terminator. The longest text made here, the date with its space, takes
  // 11 of the 32 characters.
  const std::size_t length = std::strftime(text, sizeof text, format, &local);
  return std::string(text, length);
}

}  // namespace

std::string TimeOfDay(std::chrono::system_clock::time_point at) {
  return Local(at, "%H:%M:%S");
}

std::string DateAndTimeOfDay(std::chrono::system_clock::time_point at) {
  return Local(at, "%Y-%m-%d ") + TimeOfDay(at);
}

}  // namespace vardenkol
