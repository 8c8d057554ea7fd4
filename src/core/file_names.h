#pragma once

#include <filesystem>
#include <string>

namespace vardenkol {

// The controller's path as the file system takes it.
std::filesystem::path PathOf(const std::string& path);

// True when a regular file stands at exactly this path; false for empty text.
bool FileExists(const std::string& path);

// The directory with a separator at its end, ready for a file name.
std::string RPP(const std::string& directory);

// The part of a path after its last separator: the caption of an open button.
std::string FileNameOf(const std::string& path);

}  // namespace vardenkol
