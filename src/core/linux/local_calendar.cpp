/*
 * Breaks a moment down with localtime_r, which fills the caller's own structure.
 */
#include "core/local_calendar.h"

namespace vardenkol {

std::tm LocalCalendar(std::time_t at) {
  std::tm local{};
  localtime_r(&at, &local);
  return local;
}

}  // namespace vardenkol
