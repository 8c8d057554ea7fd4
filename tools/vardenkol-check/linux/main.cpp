// The installer's check: looks at the program directory and at this user's session, prints
// one line per check, and ends with 0 only when every check passed.

#include <alsa/asoundlib.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <vector>

#include "program_directory_checks.h"
#include "save_folder_check.h"
#include "session_checks.h"
#include "sound_server_checks.h"

namespace {

using vardenkol::check::Check;

constexpr const char* kUsage =
    "usage: vardenkol-check [PROGRAM-DIRECTORY]\n"
    "Checks an installation of Vardenkol Audio Control as the operator, inside the desktop\n"
    "session: the sound server and its output, bass.dll, com1, real-time scheduling, the start\n"
    "at login and the sounds in settings.dat. PROGRAM-DIRECTORY is by default the directory\n"
    "this check is installed in. Each failed check says how to fix it; the lines marked\n"
    "\"run:\" are commands to paste as they stand. Ends with 0 when every check passed.\n";

std::filesystem::path OwnDirectory() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
}

void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

int Run(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Each check says in its own words what ALSA's lookups find.
  snd_lib_error_set_handler(QuietAlsa);
  // The port is opened as the program opens it, on Qt SerialPort.
  int qtArguments = 1;
  QCoreApplication application(qtArguments, argv);

  const std::filesystem::path own = OwnDirectory();
  const std::string directory = argc == 2 ? argv[1] : own.string();
  std::printf("checking %s\n", directory.c_str());

  using namespace vardenkol::check;
  std::vector<Check> checks = SoundServerChecks();
  // What is in a directory this user cannot enter would only repeat that, with wrong fixes.
  checks.push_back(DirectoryCheck(directory));
  const bool entered = checks.back().passed;
  if (entered)
    checks.push_back(LibraryCheck(directory, "install the program again (cmake --install)"));
  if (entered) checks.push_back(PortCheck(directory));
  if (entered) checks.push_back(SaveFolderCheck(FindSaveFolder(directory)));
  checks.push_back(RealTimeCheck(FindRealTimeFacts()));
  checks.push_back(StartAtLoginCheck(FindStartFiles(own)));
  if (entered) {
    for (Check& sound : SoundChecks(directory)) checks.push_back(std::move(sound));
  }

  return Report(checks);
}

}  // namespace

int main(int argc, char** argv) {
  // Every look takes its errors as answers; should one still throw, the installer gets its
  // reason rather than an abort.
  try {
    return Run(argc, argv);
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "vardenkol-check: stopped: %s\n", failure.what());
    return 2;
  }
}
