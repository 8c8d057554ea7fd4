#pragma once

#include <string>

namespace vardenkol {

// Why the file at `path` cannot be read as a sound file, in words: "missing", what it is when
// it is no regular file ("a FIFO, no regular file", "a directory, ..."), or the system's
// reason it does not open ("permission denied", "too many open files"); empty when it opens.
// Nothing but a regular file is opened, so a device or a FIFO is never touched.
std::string WhySoundFileUnreadable(const std::string& path);

}  // namespace vardenkol
