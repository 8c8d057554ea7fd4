#pragma once

#include <chrono>
#include <string>

namespace vardenkol {

// The local time of day, as "14:02:11".
std::string TimeOfDay(std::chrono::system_clock::time_point at);

// The local date and time of day, as "2026-12-25 14:02:11".
std::string DateAndTimeOfDay(std::chrono::system_clock::time_point at);

}  // namespace vardenkol
