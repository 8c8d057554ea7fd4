/*
 * Turns the controller's path strings into file system paths and picks them apart as plain text,
 * with the separators chosen per platform.
 */
#include "core/file_names.h"

#include <filesystem>
#include <system_error>

namespace vardenkol {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr const char* kSeparators = "\\/";
#else
constexpr char kSeparator = '/';
constexpr const char* kSeparators = "/";
#endif

}  // namespace

std::filesystem::path PathOf(const std::string& path) {
#ifdef _WIN32
  // A narrow path would be read in the ANSI code page; the controller's are UTF-8 there.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
  return std::filesystem::path(path);
#endif
}

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  // With an error code, a path that is missing or can't be examined gives false, not an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(PathOf(path), error);
}

std::string RPP(const std::string& directory) {
  // "/srv" becomes "/srv/", and "/srv/" stays as it is.
  if (!directory.empty() && directory.back() == kSeparator) return directory;
  return directory + kSeparator;
}

std::string FileNameOf(const std::string& path) {
  const auto separator = path.find_last_of(kSeparators);
  // "/srv/bell.wav" gives "bell.wav"; a path ending in a separator gives empty text.
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace vardenkol
