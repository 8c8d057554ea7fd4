#pragma once

#include <string>

namespace vardenkol {

// The system's own words for a Win32 error code (GetLastError), as UTF-8 without the line
// end the system puts after them; the code's number where the system has no words for it.
std::string SystemErrorText(unsigned long error);

}  // namespace vardenkol
