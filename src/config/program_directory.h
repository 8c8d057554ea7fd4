#pragma once

#include <string>

namespace vardenkol {

// The directory that holds the running executable, as the bytes of its name: whatever bytes
// the name holds, valid in the locale's encoding or not.
std::string ProgramDirectory();

}  // namespace vardenkol
