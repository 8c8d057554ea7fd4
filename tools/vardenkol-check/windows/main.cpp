// The installer's check on Windows: looks at the program's folder and at this PC, prints one
// line per check, and ends with 0 only when every check passed.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/program_directory.h"
#include "port_checks.h"
#include "sound_checks.h"
#include "system_checks.h"
#include "text/windows/code_page.h"

namespace {

// The list of checks and the exit code told here follow wmain; a check added there belongs in this
// text too.
constexpr const char* kUsage =
    "usage: vardenkol-check.exe [PROGRAM-FOLDER]\n"
    "Checks an installation of Vardenkol Audio Control on this PC, as the account that runs\n"
    "it: bass.dll, the default playback device and its speakers, COM1, settings.dat and its\n"
    "sounds, the program folder, the start at login, a download's mark and sleep on mains\n"
    "power. PROGRAM-FOLDER is by default the folder this check stands in. Each failed check\n"
    "says how to fix it; the lines marked \"run:\" are commands to paste into a Command\n"
    "Prompt as they stand. Ends with 0 when every check passed.\n";

}  // namespace

// The wide entry point gets the folder's name in UTF-16, so letters outside the ANSI code page
// survive until Utf8 converts them.
int wmain(int argc, wchar_t** argv) {
  const std::wstring first = argc >= 2 ? argv[1] : L"";
  if (argc == 2 && (first == L"--help" || first == L"-h" || first == L"/?")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // Wrong usage ends with 2, apart from the 1 that Report gives for failed checks. A folder that
  // begins with "-" or "/" is taken for an unknown option.
  if (argc > 2 || (argc == 2 && (first[0] == L'-' || first[0] == L'/'))) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // The paths are UTF-8, whatever the console's code page was.
  SetConsoleOutputCP(CP_UTF8);
  using namespace vardenkol;
  const std::string directory = argc == 2 ? Utf8(first) : ProgramDirectory();
  std::printf("checking %s\n", directory.c_str());

  using namespace vardenkol::check;
  // The order here is the order of the printed lines.
  std::vector<Check> checks = {
      LibraryCheck(directory,
                   "unpack the program's zip again (or run its installer again), so "
                   "that bass.dll stands beside vardenkol-audio-control.exe"),
      SpeakerCheck(),
      PortCheck(),
  };
  // SoundChecks gives as many results as settings.dat has channels, plus one for the file, or a
  // single failure; they are moved over one by one.
  for (Check& sound : SoundChecks(directory)) checks.push_back(std::move(sound));
  checks.push_back(FolderCheck(directory));
  // Finding the entries and judging them are separate steps: the first reads the PC, the second
  // only decides.
  checks.push_back(StartAtLoginCheck(FindStartEntries(directory), directory));
  checks.push_back(DownloadMarkCheck(directory));
  checks.push_back(SleepCheck());
  return Report(checks);
}
