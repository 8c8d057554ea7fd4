#include "core/file_names.h"

#include <filesystem>
#include <system_error>

namespace vardenkol {
namespace {

constexpr char kSeparator = '/';

}  // namespace

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

std::string RPP(const std::string& directory) {
  if (!directory.empty() && directory.back() == kSeparator) return directory;
  return directory + kSeparator;
}

std::string FileNameOf(const std::string& path) {
  const auto separator = path.find_last_of(kSeparator);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace vardenkol
