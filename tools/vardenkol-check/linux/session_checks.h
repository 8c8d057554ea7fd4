#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "check.h"

namespace vardenkol::check {

// What a real-time check goes by: the grant itself, and what would give it.
struct RealTimeFacts {
  std::string user;
  int granted = 0;               // the priority a new thread gets; 0 when refused
  bool inAudioGroup = false;     // by the group database, whether or not this session has it
  bool audioGroupLimit = false;  // a limits file gives @audio a real-time priority
  std::optional<std::string> userLimit;  // the limits line that covers this user, if one does
};
RealTimeFacts FindRealTimeFacts();
// Granted; else "log in again" when a limit covers the user already; else the group and the
// limit that are missing.
Check RealTimeCheck(const RealTimeFacts& facts);

// The unit and the autostart entry an installation brings, found from where the check itself
// is installed (beside the program, in <prefix>/lib[/<arch>]/vardenkol-audio-control).
struct StartFiles {
  std::optional<std::filesystem::path> unit;
  std::optional<std::filesystem::path> autostartEntry;
};
StartFiles FindStartFiles(const std::filesystem::path& checkDirectory);
// Exactly one of the user unit and the autostart entry is on.
Check StartAtLoginCheck(const StartFiles& installed);

}  // namespace vardenkol::check
