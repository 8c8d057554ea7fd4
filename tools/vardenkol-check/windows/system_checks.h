#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// The default playback device has the speakers of 7.1 Surround.
Check SpeakerCheck();
// The program's folder takes new files, as settings.dat's save needs.
Check FolderCheck(const std::string& programDirectory);

// What starts this folder's program at login: the shortcuts in the Startup folders and the
// "Vardenkol Audio Control" entries of the Run keys.
struct StartEntries {
  std::vector<std::string> here;       // each starts this folder's program
  std::vector<std::string> elsewhere;  // each starts another copy
};
StartEntries FindStartEntries(const std::string& programDirectory);
// Exactly one entry, and it starts this folder's program.
Check StartAtLoginCheck(const StartEntries& entries, const std::string& programDirectory);

// No file of the program carries a download's mark (Windows asks "Open File - Security
// Warning" at each start, which holds a start at login up).
Check DownloadMarkCheck(const std::string& programDirectory);
// The active power plan never puts the PC to sleep on mains power.
Check SleepCheck();

}  // namespace vardenkol::check
