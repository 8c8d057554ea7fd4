#pragma once

#include <string>

namespace vardenkol {

// The system's own words for a Win32 error code (GetLastError), as UTF-8 without the line
// end the system puts after them; the code's number where the system has no words for it.
// The words' placeholders ("%1") stand for `insert`, or are left out where it is empty.
std::string SystemErrorText(unsigned long error, const std::string& insert = {});

}  // namespace vardenkol
