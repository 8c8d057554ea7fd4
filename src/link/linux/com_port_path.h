#pragma once

#include <string>

namespace vardenkol {

// Where serial port COMn is reached: an entry `comn` in the program's directory (a link or a
// device node, even a link to nothing) names it; without one it is /dev/ttyS(n-1).
std::string ComPortPath(const std::string& programDirectory, int number);

}  // namespace vardenkol
