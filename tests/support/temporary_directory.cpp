/*
 * Makes a uniquely named directory under a base path and deletes the whole tree when its owner
 * goes.
 */
#include "temporary_directory.h"

#include <stdlib.h>
#ifdef _WIN32
#include <direct.h>
#include <io.h>
#endif

#include <cerrno>
#include <system_error>

namespace test_support {

namespace {

#ifdef _WIN32
// Windows has no mkdtemp: _mktemp finds a free name, and the directory is made there.
char* make_directory(char* pattern) {
  return ::_mktemp(pattern) != nullptr && ::_mkdir(pattern) == 0 ? pattern : nullptr;
}
#else
char* make_directory(char* pattern) {
  return ::mkdtemp(pattern);
}
#endif

}  // namespace

TemporaryDirectory::TemporaryDirectory(const std::string& prefix,
                                       const std::filesystem::path& base) {
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  // The name is filled in inside the string's own buffer, so `pattern` holds the real path only
  // after this call.
  if (make_directory(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // With an error code, a failed removal doesn't throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
