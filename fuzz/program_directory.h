#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace vardenkol::fuzz {

// A program directory made once per fuzzing process, in memory when /dev/shm is there so
// that the many writes of a run cost no disk.
inline const std::filesystem::path& programDirectory() {
  static const std::filesystem::path directory = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vardenkol-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::ofstream(std::filesystem::path(pattern) / "bass.dll") << "stand-in";
    return std::filesystem::path(pattern);
  }();
  return directory;
}

// The start-up makes the program directory current; libFuzzer's relative corpus paths need
// the directory it was started in back.
class KeepWorkingDirectory {
 public:
  KeepWorkingDirectory() = default;
  KeepWorkingDirectory(const KeepWorkingDirectory&) = delete;
  KeepWorkingDirectory& operator=(const KeepWorkingDirectory&) = delete;
  ~KeepWorkingDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_ = std::filesystem::current_path();
};

}  // namespace vardenkol::fuzz
