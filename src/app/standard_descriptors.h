#pragma once

namespace vardenkol {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no pipe, socket
// or file the program opens later lands there and gets what others write to standard error,
// or read as standard input. The first thing the program does.
void OpenStandardDescriptors();

}  // namespace vardenkol
