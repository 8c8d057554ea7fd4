#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// The program directory is a folder this user may enter; the checks of what is in it go by
// it.
Check DirectoryCheck(const std::string& programDirectory);
// com1 opens as the program opens it; otherwise the program's own reason and its fix.
Check PortCheck(const std::string& programDirectory);

// What a port that this user may not open goes by.
struct PortAccess {
  std::string device;
  std::string user;
  gid_t group = 0;
  mode_t mode = 0;
  bool inGroup = false;  // by the group database, whether or not this session has it
  // What the device is when it is a terminal but no serial port ("a pseudo-terminal of root"):
  // some session's, whose access must not be widened.
  std::string notSerial;
};
// What a terminal device is when it is no serial port ("a pseudo-terminal of root"), by its
// numbers and whether a serial driver has it in sysfs; empty for a serial port.
std::string NotASerialPort(const struct stat& node);
// The fix for a port this user may not open: a group that is not root's, or the next login;
// for com1 (at `link`) on a terminal that is no serial port, a link to the adapter.
Check NoPermissionCheck(const PortAccess& access, const std::string& link);

// settings.dat is a regular file whose lines the program takes as paths; each sound in it
// exists and opens as a sound.
std::vector<Check> SoundChecks(const std::string& programDirectory);

}  // namespace vardenkol::check
