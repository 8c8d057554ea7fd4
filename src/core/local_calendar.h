#pragma once

#include <ctime>

namespace vardenkol {

// The local calendar date and time of a moment, by the platform's thread-safe call.
std::tm LocalCalendar(std::time_t at);

}  // namespace vardenkol
