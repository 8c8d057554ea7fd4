#pragma once

#include <sys/types.h>
#include <optional>
#include <string>

namespace vardenkol {

// A serial port class's lock of a device ("LCK..ttyUSB0" holding its holder's process id),
// held by a live process other than this one.
struct PortLock {
  std::string path;
  uid_t owner;
  long pid;
};
std::optional<PortLock> PortLockHolder(const std::string& device);

// Why the serial port at `path` (a link, a device) cannot be opened now, in words for the
// journal: missing, a link to nothing, no permission, locked, busy; empty when none is found.
std::string PortRefusal(const std::string& path);

// The user's name, or "uid N".
std::string UserName(uid_t uid);

}  // namespace vardenkol
