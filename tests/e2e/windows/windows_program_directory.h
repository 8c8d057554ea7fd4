#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "temporary_directory.h"

namespace test_windows {

// The Windows program's directory: the exe and bass.dll, with the channels' sounds named in
// settings.dat as the program's save writes it.
class WindowsProgramDirectory {
 public:
  static constexpr const char* kProgram = "vardenkol-audio-control.exe";

  explicit WindowsProgramDirectory(const std::string& prefix = "vardenkol-wine");

  const std::filesystem::path& path() const { return directory_.path(); }
  // The program as a Windows path.
  std::string exe() const;
  std::filesystem::path settings() const { return path() / "settings.dat"; }

  // The sound of channel i is `names[i]`, `seconds` long; an empty name leaves the channel's
  // file unmade. Returns settings.dat's bytes.
  std::string writeSounds(const std::vector<std::string>& names, double seconds) const;
  // One sound a channel, kanaal1.wav to kanaal8.wav.
  void writeSounds(double seconds) const;

  // Every file of the journal beside the program, in the order of their dates.
  std::string journal() const;

 private:
  test_support::TemporaryDirectory directory_;
};

}  // namespace test_windows
