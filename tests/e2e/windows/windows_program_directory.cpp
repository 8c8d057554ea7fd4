/*
 * Lays out a temporary directory for the Windows program and reads back the journal in it. The
 * constructor copies the exe and bass.dll in; writeSounds then makes the sound files and a
 * settings.dat that names them, one quoted line a channel, and journal joins the journal files
 * into one text.
 */
#include "windows_program_directory.h"

#include <algorithm>

#include "file_bytes.h"
#include "tones.h"
#include "wine_session.h"

namespace test_windows {

namespace fs = std::filesystem;

WindowsProgramDirectory::WindowsProgramDirectory(const std::string& prefix) : directory_(prefix) {
  fs::copy_file(VARDENKOL_WINDOWS_PROGRAM, path() / kProgram);
  fs::copy_file(VARDENKOL_WINDOWS_BASS_DLL, path() / "bass.dll");
}

std::string WindowsProgramDirectory::exe() const {
  return backslashed_path(path() / kProgram);
}

std::string WindowsProgramDirectory::writeSounds(const std::vector<std::string>& names,
                                                 double seconds) const {
  std::string bytes;
  for (std::size_t channel = 0; channel < names.size(); ++channel) {
    // An unmade channel still gets its line, naming a missing.wav that is not written here, so
    // later channels keep their positions.
    const std::string name = names[channel].empty() ? "missing.wav" : names[channel];
    if (!names[channel].empty()) {
      e2e::WriteSound((path() / name).string(), static_cast<int>(channel), seconds);
    }
    bytes += "\"" + in_ansi_code_page(backslashed_path(path() / name)) + "\"\r\n";
  }
  test_support::WriteBytes(settings(), bytes);
  return bytes;
}

void WindowsProgramDirectory::writeSounds(double seconds) const {
  std::vector<std::string> names;
  for (int channel = 0; channel < e2e::kChannels; ++channel)
    names.push_back("kanaal" + std::to_string(channel + 1) + ".wav");
  writeSounds(names, seconds);
}

std::string WindowsProgramDirectory::journal() const {
  std::vector<fs::path> files;
  for (const auto& file : fs::directory_iterator(path() / "journal")) files.push_back(file.path());
  // A directory is listed in no set order, so the paths are sorted before the files are joined.
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& file : files) all += test_support::ReadBytes(file);
  return all;
}

}  // namespace test_windows
