#include "core/local_calendar.h"

namespace vardenkol {

std::tm LocalCalendar(std::time_t at) {
  std::tm local{};
  localtime_s(&local, &at);  // Windows's own, with the arguments the other way round
  return local;
}

}  // namespace vardenkol
