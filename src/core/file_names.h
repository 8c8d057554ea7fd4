#pragma once

#include <string>

namespace vardenkol {

// True when a regular file stands at exactly this path; false for empty text.
bool FileExists(const std::string& path);

// The directory with a slash at its end, ready for a file name.
std::string RPP(const std::string& directory);

// The part of a path after its last separator: the caption of an open button.
std::string FileNameOf(const std::string& path);

}  // namespace vardenkol
