#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// A fresh directory of its own, removed with everything in it when it goes.
class TemporaryDirectory {
 public:
  // Made as `<base>/<prefix>-XXXXXX`; throws std::system_error when it cannot be made.
  explicit TemporaryDirectory(
      const std::string& prefix = "vardenkol",
      const std::filesystem::path& base = std::filesystem::temp_directory_path());
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The full path of a file in it.
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
