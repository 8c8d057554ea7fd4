/*
 * Path helpers that work on the text alone, except for the existence test, which asks the file
 * system.
 */
#include "core/file_names.h"

#include <filesystem>
#include <system_error>

#include "core/path_syntax.h"

namespace vardenkol {

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  // The overload with an error code reports a failed query as false instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(PathOf(path), error);
}

std::string RPP(const std::string& directory) {
  if (!directory.empty() && directory.back() == kPathSeparator) return directory;
  return directory + kPathSeparator;
}

std::string FileNameOf(const std::string& path) {
  const auto separator = path.find_last_of(kPathSeparators);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace vardenkol
