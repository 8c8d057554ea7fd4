#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "temporary_directory.h"

namespace vardenkol::fuzz {

// A program directory with a stand-in bass.dll, in memory when /dev/shm is there so that the
// many writes of a run cost no disk.
class FuzzProgramDirectory : public test_support::TemporaryDirectory {
 public:
  FuzzProgramDirectory()
      : TemporaryDirectory("vardenkol-fuzz", std::filesystem::is_directory("/dev/shm")
                                                 ? std::filesystem::path("/dev/shm")
                                                 : std::filesystem::temp_directory_path()) {
    std::ofstream(path() / "bass.dll") << "stand-in";
  }
};

// Made once per fuzzing process and removed when it exits.
inline const std::filesystem::path& ProgramDirectory() {
  static const FuzzProgramDirectory directory;
  return directory.path();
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
