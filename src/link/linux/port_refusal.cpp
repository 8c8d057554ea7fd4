/*
 * Finds why a port cannot be used by testing causes in a fixed order and describing the first that
 * applies. The path is resolved to its device, then come permission, a lock file of another
 * process and last a trial open. The order matters, as the later tests need the resolved device
 * and the trial open alone would not notice a lock file. PortRefusal() keeps just the text, which
 * is empty when no problem is found.
 */
#include "link/linux/port_refusal.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vardenkol {
namespace {

namespace fs = std::filesystem;

PortProblem Problem(PortProblem::Kind kind, std::string text, std::string device = {}) {
  return {kind, std::move(text), std::move(device), std::nullopt};
}

}  // namespace

// The entry lies in storage that a later lookup may overwrite, so the name is copied out at once;
// an id without an entry is shown as its number.
std::string UserName(uid_t uid) {
  const passwd* user = getpwuid(uid);
  return user != nullptr ? user->pw_name : "uid " + std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry != nullptr ? entry->gr_name : "gid " + std::to_string(gid);
}

// Asks the database, not the running process: a user just added to a group is found here, though
// processes already running do not have the group yet.
bool InGroupDatabase(const std::string& user, gid_t group) {
  const passwd* entry = getpwnam(user.c_str());
  if (entry == nullptr) return false;
  int count = 64;
  std::vector<gid_t> ids(static_cast<std::size_t>(count));
  // With too few places the call fails and puts the number needed in count: a user in 70 groups
  // gets 70 places for the second try.
  if (getgrouplist(user.c_str(), entry->pw_gid, ids.data(), &count) < 0) {
    ids.resize(static_cast<std::size_t>(count));
    if (getgrouplist(user.c_str(), entry->pw_gid, ids.data(), &count) < 0) return false;
  }
  // Cuts off the unused places, whose zeros would otherwise pass for membership of group 0.
  ids.resize(static_cast<std::size_t>(count));
  return std::find(ids.begin(), ids.end(), group) != ids.end();
}

std::optional<PortLock> PortLockHolder(const std::string& device) {
  // "/dev/pts/3" becomes "pts/3" here and "pts_3" below, so the file looked for is "LCK..pts_3".
  std::string name = fs::path(device).lexically_relative("/dev").string();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  // Where Qt SerialPort puts its lock files on Debian (/var/lock is a link to /run/lock).
  for (const char* directory : {"/run/lock", "/var/lock", "/tmp"}) {
    const fs::path lock = fs::path(directory) / ("LCK.." + name);
    struct stat owner {};
    if (stat(lock.c_str(), &owner) != 0) continue;
    long pid = 0;
    std::ifstream(lock) >> pid;
    // An empty or unreadable file leaves the number at 0, and a lock of this very process is no
    // obstacle to report.
    if (pid <= 0 || pid == getpid()) continue;
    // Signal 0 sends nothing and only tests whether the process exists; EPERM means it does, under
    // another user. A lock whose process has ended is passed over.
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) {
      return PortLock{lock.string(), owner.st_uid, pid};
    }
  }
  return std::nullopt;
}

PortProblem FindPortProblem(const std::string& path) {
  using Kind = PortProblem::Kind;
  struct stat entry {};
  // lstat looks at the link itself, so a dangling link gets past this test and is told apart
  // below.
  if (lstat(path.c_str(), &entry) != 0)
    return Problem(Kind::Missing, "missing: nothing at " + path);
  std::error_code error;
  const fs::path device = fs::canonical(path, error);
  if (error) {
    return Problem(Kind::LinkToNothing, "missing: " + path + " is a link to " +
                                            fs::read_symlink(path, error).string() +
                                            ", which does not exist");
  }
  struct stat node {};
  if (stat(device.c_str(), &node) == 0 && access(device.c_str(), R_OK | W_OK) != 0) {
    return Problem(Kind::NoPermission,
                   "no permission: " + device.string() + " is open to group " +
                       GroupName(node.st_gid) + ", and " + UserName(getuid()) + " is not in it",
                   device.string());
  }
  if (const auto lock = PortLockHolder(device.string())) {
    PortProblem locked = Problem(Kind::Locked,
                                 "locked: " + lock->path + " of " + UserName(lock->owner) +
                                     " (process " + std::to_string(lock->pid) + ")",
                                 device.string());
    locked.lock = lock;
    return locked;
  }
  // Opened without waiting for a carrier signal and without becoming the controlling terminal of
  // this process.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == EBUSY) {
      return Problem(Kind::Busy, "busy: another program holds " + device.string() + " exclusive",
                     device.string());
    }
    return Problem(Kind::Other, device.string() + ": " + std::strerror(errno), device.string());
  }
  // Qt SerialPort sets the line up with terminal requests, which only a terminal answers.
  const bool terminal = isatty(fd) != 0;
  ::close(fd);
  if (!terminal) {
    return Problem(Kind::NoSerialPort,
                   "no serial port: " + device.string() + " is no terminal device",
                   device.string());
  }
  return Problem(Kind::None, {}, device.string());
}

std::string PortRefusal(const std::string& path) {
  return FindPortProblem(path).text;
}

}  // namespace vardenkol
