/*
 * Checks what the program needs from its directory: that it can be entered, that com1 opens, and
 * that settings.dat names usable sounds. The port is judged by opening it through the program's
 * own `ComPort`; only when that fails is the cause looked up and turned into a fix with commands.
 * Sounds are judged by reading settings.dat with the program's `SettingsFile` and checking each
 * stored path. Nothing here repairs anything: commands are only returned as text, so each path put
 * into them goes through `ShellWord`.
 */
#include "program_directory_checks.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>

#include "audio/sound_file_access.h"
#include "config/linux/settings_file.h"
#include "config/linux/settings_reader.h"
#include "core/channel_count.h"
#include "core/failure.h"
#include "link/linux/com_port.h"
#include "link/linux/port_refusal.h"
#include "link_chain.h"
#include "shell_words.h"
#include "sound_file_check.h"

namespace vardenkol::check {
namespace {

namespace fs = std::filesystem;

// The line the program opens COM1 with.
constexpr const char* kLineSettings = "19200,N,8,1";
// Debian's group for serial ports.
constexpr const char* kSerialGroup = "dialout";
constexpr const char* kChooseAgain =
    "choose the sounds again in the program and press \"Instellingen opslaan\"";

std::string InDirectory(const std::string& directory, const std::string& name) {
  return (fs::path(directory) / name).string();
}

// Links com1 to each serial adapter plugged in now, by its stable name.
std::vector<std::string> LinkToAdapterCommands(const std::string& link) {
  std::vector<std::string> commands;
  for (const fs::path& adapter : FolderEntries("/dev/serial/by-id")) {
    commands.push_back("ln -sfn " + ShellWord(adapter.string()) + " " + ShellWord(link));
  }
  return commands;
}

// `commands` must come from `LinkToAdapterCommands` for the same `link`. It is empty when no
// adapter is listed, and the text then has to explain the link by hand; otherwise it introduces
// the commands printed with it.
std::string LinkToAdapterFix(const std::string& link, const std::vector<std::string>& commands) {
  return commands.empty() ? "plug the interface's serial adapter in, then link com1 to its name "
                            "in /dev/serial/by-id/ (ln -sfn /dev/serial/by-id/NAME " +
                                ShellWord(link) + ")"
                          : "link com1 to the interface's adapter (one of these)";
}

}  // namespace

// Says what a device is when it is not a serial port, and returns an empty string when it is one;
// callers test for that emptiness.
std::string NotASerialPort(const struct stat& node) {
  const unsigned major = ::major(node.st_rdev);
  const unsigned minor = ::minor(node.st_rdev);
  const std::string owner = " of " + UserName(node.st_uid);
  // Unix 98 pseudo-terminals have majors 136 to 143; tty0 to tty63 and /dev/tty and console
  // are the consoles.
  if (major >= 136 && major <= 143) return "a pseudo-terminal" + owner;
  // Major 4 is shared between consoles and serial ports: 4:63 is tty63, but 4:64 is ttyS0 and must
  // go on to the test below.
  if ((major == 4 && minor < 64) || major == 5) return "a console" + owner;
  std::error_code error;
  // A device with hardware behind it has a `device` entry in sysfs, for 4:64 at
  // /sys/dev/char/4:64/device. Without that entry it is taken as no serial port.
  const fs::path driver =
      "/sys/dev/char/" + std::to_string(major) + ":" + std::to_string(minor) + "/device";
  if (fs::exists(driver, error)) return {};
  return "a terminal" + owner + " that is no serial port";
}

namespace {

// The link to make for the port: the program directory's com1, or, where that leads to a
// com1 elsewhere that is missing (the package's, in the folder the operator may write), that.
std::string LinkToMake(const std::string& link) {
  // If com1 leads to /srv/box/com1 and nothing is there, the result is /srv/box/com1, so the first
  // link stays as it is. If it leads to a missing /dev/serial/by-id/NAME, the file name is not
  // com1 and `link` itself is to be replaced.
  const fs::path end = LinkEnd(link);
  std::error_code error;
  return end.filename() == "com1" && !fs::exists(fs::symlink_status(end, error)) ? end.string()
                                                                                 : link;
}

// Whether process `pid` is this program (of any user).
bool IsTheProgram(long pid) {
  // The arguments in cmdline are separated by NUL bytes, so reading up to the first one gives the
  // program's own path. When the process has ended, `command` stays empty and the answer is false.
  std::string command;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/cmdline"), command, '\0');
  return fs::path(command).filename() == "vardenkol-audio-control";
}

// Turns the cause of a failed open into a check result. `failure` is the text of the exception,
// and `link` is the com1 that was tried. One cause still passes: the port being held by this
// user's own running program.
Check PortProblemCheck(const PortProblem& problem, const std::string& failure,
                       const std::string& link) {
  const std::string subject = "port com1";
  const std::string found = "the program's open fails: " + failure +
                            (problem.text.empty() ? "" : " (" + problem.text + ")");
  switch (problem.kind) {
    case PortProblem::Kind::LinkToNothing:
    case PortProblem::Kind::NoSerialPort: {
      const std::string made = LinkToMake(link);
      const std::vector<std::string> commands = LinkToAdapterCommands(made);
      return Failed(subject, found, LinkToAdapterFix(made, commands), commands);
    }
    case PortProblem::Kind::NoPermission: {
      struct stat node {};
      // `stat` needs no permission on the device itself, so group and mode can be read although
      // opening it was refused.
      stat(problem.device.c_str(), &node);
      const std::string user = UserName(getuid());
      return NoPermissionCheck({problem.device, user, node.st_gid, node.st_mode,
                                InGroupDatabase(user, node.st_gid), NotASerialPort(node)},
                               link);
    }
    case PortProblem::Kind::Locked:
      // Checked while the program runs, as it should after the install.
      if (problem.lock->owner == getuid() && IsTheProgram(problem.lock->pid)) {
        // Both conditions count: the same program run by another user, or another program of this
        // user, is still a conflict and fails below with a `kill` command, which goes through
        // `AsRoot` only when the process belongs to someone else.
        return Passed(subject, link + " -> " + problem.device +
                                   ": held by the running program (process " +
                                   std::to_string(problem.lock->pid) + ")");
      }
      return Failed(subject, found,
                    "end the program that holds the port (process " +
                        std::to_string(problem.lock->pid) + " of " + UserName(problem.lock->owner) +
                        "), then start this one again",
                    {(problem.lock->owner == getuid() ? std::string("kill ") : AsRoot("kill ")) +
                     std::to_string(problem.lock->pid)});
    case PortProblem::Kind::Busy:
      // No process is named in this case, so the operator is given `fuser` to find it.
      return Failed(subject, found,
                    "end the program that holds " + problem.device + ": fuser -v " +
                        problem.device + " names it");
    default:
      return Failed(subject, found, "link com1 to the interface's serial adapter");
  }
}

// Whether the file is a settings file that the program reads as it is meant: the reason
// when it is not. Reads at most eight lines of the longest length a path may have.
std::string SettingsFault(const std::string& path) {
  // `O_NONBLOCK` keeps the open from waiting for a writer if the path is a FIFO.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};  // told by the reader below
  std::string buffer(64 * 1024, '\0');
  // `line` and `length` live outside the read loop because a line may continue from one buffer
  // into the next.
  std::size_t line = 1;
  std::size_t length = 0;
  std::string fault;
  // Ends at the first fault, after the last channel's line, at the end of the file or on a read
  // error; a read error yields no fault here.
  for (ssize_t count; fault.empty() && line <= kChannelCount &&
                      (count = ::read(fd, buffer.data(), buffer.size())) > 0;) {
    for (ssize_t at = 0; at < count && line <= kChannelCount; ++at) {
      if (buffer[static_cast<std::size_t>(at)] == '\n') {
        ++line;
        length = 0;
      } else if (++length > kMaxSettingsLineLength + 1) {  // a CR may end it
        // With a limit of N bytes, a line of N + 1 still passes, since its last byte may be the CR
        // of a CRLF ending; byte N + 2 makes it a fault.
        fault = "line " + std::to_string(line) + " is longer than " +
                std::to_string(kMaxSettingsLineLength) +
                " bytes, so no path: the program takes it as no sound";
        break;
      }
    }
  }
  ::close(fd);
  return fault;
}

}  // namespace

Check DirectoryCheck(const std::string& programDirectory) {
  const std::string subject = "program directory";
  std::error_code error;
  const bool folder = fs::is_directory(programDirectory, error);
  // `is_directory` gives false without an error for something that exists but is a file, so an
  // error is made up to give the message below a reason.
  if (!error && !folder) error = std::make_error_code(std::errc::not_a_directory);
  // Listed and entered, as the program reads and writes in it.
  if (!error && ::access(programDirectory.c_str(), R_OK | X_OK) != 0) {
    // `access` tests the real user and sets `errno`, which has to be read before another call can
    // change it.
    error = std::error_code(errno, std::generic_category());
  }
  if (!error) return Passed(subject, programDirectory + " can be entered");
  const std::string user = UserName(getuid());
  return Failed(subject,
                programDirectory + " cannot be entered by " + user + ": " + error.message(),
                "run the check as the user who runs the program, on the folder the program is "
                "in (ls -ld shows who may enter each folder on the way)");
}

// The cases go from the outside in: com1 cannot be looked at, is missing, is a folder, or fails to
// open. The entry itself is examined, not its target, so a link to nothing counts as present here
// and is explained after the failed open.
Check PortCheck(const std::string& programDirectory) {
  const std::string link = InDirectory(programDirectory, "com1");
  const std::string subject = "port com1";
  std::error_code error;
  const fs::file_status status = fs::symlink_status(link, error);
  // A missing entry may set `error` as well; it is excluded here because it has its own message
  // and commands below.
  if (error && status.type() != fs::file_type::not_found) {
    return Failed(subject, link + " cannot be looked at: " + error.message(),
                  "run the check as the user who runs the program");
  }
  if (!fs::exists(status)) {
    const std::vector<std::string> commands = LinkToAdapterCommands(link);
    return Failed(subject, link + " is missing: the program would try /dev/ttyS0",
                  LinkToAdapterFix(link, commands), commands);
  }
  // A link made over it would land inside it: the folder goes first.
  if (fs::is_directory(status)) {
    const std::vector<std::string> links = LinkToAdapterCommands(link);
    // A folder that cannot be read counts as not empty, so `rmdir` is offered only for one that
    // was seen to be empty.
    const bool empty = fs::is_empty(link, error) && !error;
    std::vector<std::string> commands;
    if (empty) commands.push_back("rmdir " + ShellWord(link));
    commands.insert(commands.end(), links.begin(), links.end());
    return Failed(subject, link + " is a folder, not a link to the interface's adapter",
                  std::string(empty ? "remove the empty folder"
                                    : "move the folder and its files out of the program "
                                      "directory") +
                      ", then " + LinkToAdapterFix(link, links),
                  commands);
  }
  ComPort port(programDirectory);
  try {
    port.setCommPort(1);
    port.setSettings(kLineSettings);
    port.setPortOpen(true);
    // Closed again at once, so that the check does not keep the port from the program.
    port.setPortOpen(false);
  } catch (const Failure& failure) {
    // The cause is looked up only after the open has failed; the exception supplies just the
    // wording.
    return PortProblemCheck(FindPortProblem(link), failure.what(), link);
  }
  return Passed(subject, link + " -> " + fs::canonical(link, error).string() +
                             ": opens as the program opens it");
}

// Works only from the facts in `access`, apart from group lookups. A device that is no serial port
// comes first, since no permission would make it the right one. Next comes a port whose group may
// already use it, where membership is enough. What remains is a port whose group or mode has to
// change.
Check NoPermissionCheck(const PortAccess& access, const std::string& link) {
  const std::string subject = "port com1";
  if (!access.notSerial.empty()) {
    const std::vector<std::string> commands = LinkToAdapterCommands(link);
    return Failed(subject, access.device + " is " + access.notSerial + ", not the interface's line",
                  LinkToAdapterFix(link, commands), commands);
  }
  // Both bits are needed, as the port is read and written: 0660 qualifies, 0620 does not.
  const bool groupMayUse = (access.mode & S_IRGRP) != 0 && (access.mode & S_IWGRP) != 0;
  const std::string group = GroupName(access.group);
  if (access.group != 0 && groupMayUse) {
    const std::string found = access.device + " is open to group " + group + ", and " +
                              access.user + " is not in it in this session";
    // The group database already lists the user, but a session keeps the groups it got at login,
    // so another `usermod` would not help.
    if (access.inGroup) {
      return Failed(subject, found + " (" + access.user + " joined it since logging in)",
                    "log out and log in again (or restart the PC)");
    }
    return Failed(subject, found,
                  "put " + access.user + " in group " + group + ", then log in again",
                  {AsRoot("usermod -aG " + group + " " + access.user)});
  }
  // Joining root's group would open far more than the port: give the port a group of its own.
  const std::string found = access.device + " is open to root only (group " + group + ")";
  std::vector<std::string> commands;
  const fs::path device(access.device);
  // The rule matches on the kernel's device name, which the file name supplies for a node directly
  // in /dev: /dev/ttyS0 gives KERNEL=="ttyS0".
  if (device.parent_path() == "/dev") {
    commands.push_back(WriteAsRoot("KERNEL==\"" + device.filename().string() + "\", GROUP=\"" +
                                       kSerialGroup + "\", MODE=\"0660\"",
                                   "/etc/udev/rules.d/70-vardenkol-com1.rules"));
    // Replays the add event, so that the new rule reaches a device that is already present.
    commands.push_back(AsRoot("udevadm trigger --action=add " + ShellWord(access.device)));
  } else {
    commands.push_back(
        AsRoot("chgrp " + std::string(kSerialGroup) + " " + ShellWord(access.device)));
    commands.push_back(AsRoot("chmod g+rw " + ShellWord(access.device)));
  }
  // `getgrnam` returns null when the group does not exist, which counts as not being a member.
  const bool inSerialGroup = [&] {
    const ::group* serial = getgrnam(kSerialGroup);
    return serial != nullptr && InGroupDatabase(access.user, serial->gr_gid);
  }();
  if (!inSerialGroup) {
    commands.push_back(AsRoot("usermod -aG " + std::string(kSerialGroup) + " " + access.user));
  }
  return Failed(subject, found,
                "give the port group " + std::string(kSerialGroup) + " with a udev rule" +
                    (inSerialGroup ? "" : ", put " + access.user + " in that group") +
                    ", then log in again",
                commands);
}

// Yields the results for settings.dat first and then one per stored channel. A file that is
// missing or unreadable ends the check with that single result, as there are no paths to look at.
// An overlong line or a cut file is reported, yet the channels that were read are still checked.
std::vector<Check> SoundChecks(const std::string& programDirectory) {
  const std::string settingsPath = InDirectory(programDirectory, "settings.dat");
  const std::string unreadable = WhySoundFileUnreadable(settingsPath);
  // `WhySoundFileUnreadable` is used here for a file that is no sound: it gives the reason as
  // text, and empty means readable. The word "missing" is compared literally, so this branch
  // depends on that exact wording.
  if (unreadable == "missing") {
    return {Failed("settings", settingsPath + " is missing: no sounds are chosen",
                   "choose a sound for each channel in the program and press "
                   "\"Instellingen opslaan\"")};
  }
  if (!unreadable.empty()) {
    return {Failed("settings", settingsPath + " cannot be read: " + unreadable,
                   "remove it, then " + std::string(kChooseAgain))};
  }
  std::vector<Check> checks;
  if (const std::string fault = SettingsFault(settingsPath); !fault.empty()) {
    checks.push_back(Failed("settings", settingsPath + ": " + fault, kChooseAgain));
  }
  SettingsFile settings(settingsPath);
  const std::optional<std::vector<std::string>> fields = settings.readFields();
  // Returns a new list, so a line fault noted above is dropped in favour of this one result.
  if (!fields) return {Failed("settings", settingsPath + " cannot be read", kChooseAgain)};
  if (settings.lastReadCut()) {
    checks.push_back(Failed("settings",
                            settingsPath +
                                " is longer than eight paths make it: the program "
                                "reads only its first " +
                                std::to_string(kMaxSettingsFileLength) + " bytes",
                            "remove it, then " + std::string(kChooseAgain)));
  }
  // The settings pass only if neither an overlong line nor a cut read was noted.
  if (checks.empty()) {
    checks.push_back(Passed(
        "settings", settingsPath + ", " + std::to_string(fields->size()) + " channel line(s)"));
  }
  for (std::size_t channel = 0; channel < fields->size(); ++channel) {
    const std::string& stored = (*fields)[channel];
    const std::string subject = "Kanaal " + std::to_string(channel + 1);
    // An empty field and a single space both mean that the channel has no sound, which is a valid
    // choice and passes.
    if (stored.empty() || stored == " ") {
      checks.push_back(Passed(subject, "no sound chosen"));
      continue;
    }
    // The program reads a relative path from its own directory, its current one.
    const std::string path = (fs::path(programDirectory) / stored).string();
    // Joining keeps an absolute path as it is: with /opt/v as the directory, `bel.wav` becomes
    // /opt/v/bel.wav, while /srv/bel.wav stays /srv/bel.wav.
    checks.push_back(SoundFileCheck(subject, path));
  }
  return checks;
}

}  // namespace vardenkol::check
