#pragma once

#include "check.h"

namespace vardenkol::check {

// Whether a thread of this user is granted real-time scheduling, as the library asks for it.
Check RealTimeCheck();
// Whether the user unit or the autostart entry starts the program at login.
Check StartAtLoginCheck();

}  // namespace vardenkol::check
