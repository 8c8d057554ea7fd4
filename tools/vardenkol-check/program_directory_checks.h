#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// bass.dll is a complete library, loads, and is the version the program asks for.
Check LibraryCheck(const std::string& programDirectory);
// com1 opens as the program opens it; otherwise the program's own reason and its fix.
Check PortCheck(const std::string& programDirectory);

// What a port that this user may not open goes by.
struct PortAccess {
  std::string device;
  std::string user;
  gid_t group = 0;
  mode_t mode = 0;
  bool inGroup = false;  // by the group database, whether or not this session has it
};
// The fix for a port this user may not open: a group that is not root's, or the next login.
Check NoPermissionCheck(const PortAccess& access);

// settings.dat is a regular file whose lines the program takes as paths; each sound in it
// exists and opens as a sound.
std::vector<Check> SoundChecks(const std::string& programDirectory);

}  // namespace vardenkol::check
