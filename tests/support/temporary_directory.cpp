#include "temporary_directory.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

namespace test_support {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix,
                                       const std::filesystem::path& base) {
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::system_error(errno, std::generic_category(), "cannot make " + pattern);
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace test_support
