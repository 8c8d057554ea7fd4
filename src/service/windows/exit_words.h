#pragma once

#include <string>

namespace vardenkol {

// How a process ended, told by its exit code, for the journal: "an access violation
// (exit code 0xC0000005)".
std::string ExitInWords(unsigned long exitCode);

}  // namespace vardenkol
