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

// Why the serial port at a path (a link, a device) cannot be opened now, as found by looking
// at it and opening it the way Qt SerialPort does; the journal and the installer's check
// both tell it from here.
struct PortProblem {
  enum class Kind { None, Missing, LinkToNothing, NoPermission, Locked, Busy, NoSerialPort, Other };
  Kind kind = Kind::None;
  std::string text;    // in words for the journal; empty for None
  std::string device;  // where the path leads, once it leads somewhere
  std::optional<PortLock> lock;
};
PortProblem FindPortProblem(const std::string& path);

// FindPortProblem's words alone: missing, a link to nothing, no permission, locked, busy, no
// serial port; empty when none is found.
std::string PortRefusal(const std::string& path);

// The user's name, or "uid N"; the group's name, or "gid N".
std::string UserName(uid_t uid);
std::string GroupName(gid_t gid);
// Whether the group database puts `user` in `group`, which a session has from its next login.
bool InGroupDatabase(const std::string& user, gid_t group);

}  // namespace vardenkol
