// The check's fixes for what a test machine cannot be made to show (a session started before
// the operator joined a group, a port open to root only), from the facts they go by.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "link/linux/port_refusal.h"
#include "program_directory_checks.h"
#include "raw_pseudo_terminal.h"
#include "save_folder_check.h"
#include "session_checks.h"

namespace vardenkol::check {
namespace {

// Feeds hand-written facts about users, groups, modes and limits to the functions that build a
// check, then compares the verdict, the printed commands and the fix text with what each table row
// expects. The commands are only searched as text and not run, so the rows can describe root's
// devices and folders without needing them. The last test differs: it looks up real device nodes
// and compares the words that tell a terminal from a serial port. Those same words are what the
// port rows pass in as notSerial.
constexpr auto npos = std::string::npos;

// False for a check without commands, so a test that forbids a command also passes when none is
// printed. An empty part is found in any command, which is why the tables treat an empty
// expectation separately.
bool AnyCommandHas(const Check& check, const std::string& part) {
  return std::any_of(check.commands.begin(), check.commands.end(),
                     [&](const std::string& command) { return command.find(part) != npos; });
}

// One row: the facts go in, the rest is expected. An empty fixPart is found in any text, so it
// leaves the fix text unchecked.
struct RealTimeCase {
  const char* name;
  RealTimeFacts facts;
  bool passed;
  std::vector<std::string> commandParts;  // one a command, in order
  const char* fixPart;
};

TEST(RealTimeFix, AsksOnlyForWhatIsMissing) {
  // The two flags in the facts are group membership and the limit being in place, in that order.
  // LimitWithoutGroup has false and true, so one usermod command is expected and no limit is
  // written; Neither expects both commands, the limit first.
  const RealTimeCase cases[] = {
      {"Granted", {"operator", 10, true, true, "@audio - rtprio 95"}, true, {}, ""},
      {"GroupAndLimitInPlace",
       {"operator", 0, true, true, "/etc/security/limits.d/95-audio.conf: @audio - rtprio 95"},
       false,
       {},
       "log in again"},
      {"GroupWithoutLimit",
       {"operator", 0, true, false, std::nullopt},
       false,
       {"'@audio - rtprio 95'"},
       "then log in again"},
      {"LimitWithoutGroup",
       {"operator", 0, false, true, std::nullopt},
       false,
       {"usermod -aG audio operator"},
       "then log in again"},
      {"Neither",
       {"operator", 0, false, false, std::nullopt},
       false,
       {"/etc/security/limits.d/95-audio.conf", "usermod -aG audio operator"},
       "then log in again"},
  };
  for (const RealTimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Check check = RealTimeCheck(c.facts);
    EXPECT_EQ(check.passed, c.passed);
    // The loop below indexes both lists by the same position, so unequal sizes must end the test
    // here. The remaining rows are then not run.
    ASSERT_EQ(check.commands.size(), c.commandParts.size());
    for (std::size_t at = 0; at < c.commandParts.size(); ++at) {
      EXPECT_NE(check.commands[at].find(c.commandParts[at]), npos) << check.commands[at];
    }
    EXPECT_NE(check.fix.find(c.fixPart), npos) << check.fix;
  }
}

// A row has no verdict of its own, because a refused permission fails in each of them.
struct PortCase {
  const char* name;
  PortAccess access;
  std::vector<std::string> commandParts;  // each in some command
  const char* fixPart;
};

TEST(PortPermissionFix, NeverRootsGroupAndLogsInAgainWhereThatIsAllThatIsMissing) {
  // Commands for an existing group are expected through GroupName, since the name of a group
  // number depends on the machine.
  const gid_t dialout = 20;
  const PortCase cases[] = {
      {"RootOnly",
       {"/dev/ttyUSB0", "operator", 0, S_IFCHR | 0600, false, ""},
       {"KERNEL==\"ttyUSB0\", GROUP=\"dialout\", MODE=\"0660\"", "udevadm trigger"},
       "udev rule"},
      {"RootsGroup",
       {"/dev/ttyUSB0", "operator", 0, S_IFCHR | 0660, false, ""},
       {"/etc/udev/rules.d/"},
       "udev rule"},
      {"RootOnlyOutsideDev",
       {"/run/ports/line", "operator", 0, S_IFCHR | 0600, false, ""},
       {"chgrp dialout /run/ports/line", "chmod g+rw /run/ports/line"},
       "then log in again"},
      {"GroupOfItsOwn",
       {"/dev/ttyUSB0", "operator", dialout, S_IFCHR | 0660, false, ""},
       {"usermod -aG " + GroupName(dialout) + " operator"},
       "then log in again"},
      {"JoinedSinceLogin",
       {"/dev/ttyUSB0", "operator", dialout, S_IFCHR | 0660, true, ""},
       {},
       "log in again"},
      // Another session's terminal: widening its access would hand that session to a group.
      {"PseudoTerminalOfRoot",
       {"/dev/pts/3", "operator", 5, S_IFCHR | 0620, false, "a pseudo-terminal of root"},
       {},
       "link com1 to"},
      {"ConsoleOfRoot",
       {"/dev/tty1", "operator", 5, S_IFCHR | 0620, false, "a console of root"},
       {},
       "link com1 to"},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Check check = NoPermissionCheck(c.access, "/opt/v/com1");
    EXPECT_FALSE(check.passed);
    // RootsGroup has mode 0660 and group 0: joining that group would open the port, but would also
    // give the operator root's group everywhere else.
    EXPECT_FALSE(AnyCommandHas(check, "usermod -aG root")) << check.fix;
    if (!c.access.notSerial.empty()) {
      EXPECT_NE(check.found.find(c.access.notSerial), npos) << check.found;
      for (const std::string& command : check.commands) {
        EXPECT_TRUE(command.starts_with("ln -sfn ")) << command;
      }
    }
    // An empty list means that no command may be printed, while a filled one allows further
    // commands beside those it names.
    if (c.commandParts.empty()) {
      EXPECT_TRUE(check.commands.empty());
    }
    for (const std::string& part : c.commandParts) {
      EXPECT_TRUE(AnyCommandHas(check, part)) << part;
    }
    EXPECT_NE(check.fix.find(c.fixPart), npos) << check.fix;
  }
}

// The last two flags of the facts tell joining from logging in: both false in NotInTheGroup asks
// for usermod, while false then true in JoinedSinceLogin needs only a new login.
struct SaveFolderCase {
  const char* name;
  SaveFolder found;
  bool passed;
  std::string commandPart;  // in the one command, or none
  const char* fixPart;
};

// The package's folder is root's and its group's (setgid, group-writable).
TEST(SaveFolderFix, JoinsTheFoldersGroupButNeverRootsAndHandsOverWhatOnlyRootMayWrite) {
  const gid_t vardenkol = 20;
  const std::string group = GroupName(vardenkol);
  const std::string folder = "/var/lib/vardenkol-audio-control";
  const SaveFolderCase cases[] = {
      {"Writable",
       {folder, true, "operator", vardenkol, S_IFDIR | 02775, true, true},
       true,
       "",
       ""},
      {"NotInTheGroup",
       {folder, true, "operator", vardenkol, S_IFDIR | 02775, false, false},
       false,
       "usermod -aG " + group + " operator",
       "then log in again"},
      {"JoinedSinceLogin",
       {folder, true, "operator", vardenkol, S_IFDIR | 02775, false, true},
       false,
       "",
       "log in again"},
      {"RootOnly",
       {"/opt/vardenkol/lib/vardenkol-audio-control", true, "operator", 0, S_IFDIR | 0775, false,
        false},
       false,
       "chown operator: /opt/vardenkol/lib/vardenkol-audio-control",
       "give the folder to operator"},
      {"NoFolder", {folder, false, "operator", 0, 0, false, false}, false, "", "install"},
  };
  for (const SaveFolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Check check = SaveFolderCheck(c.found);
    EXPECT_EQ(check.passed, c.passed);
    // RootOnly is group-writable with group 0, so the expected way out is chown to the operator
    // and not membership.
    EXPECT_FALSE(AnyCommandHas(check, "usermod -aG root"));
    // Searching for an empty part would succeed on any command, so a row without one demands an
    // empty list instead.
    if (c.commandPart.empty()) {
      EXPECT_TRUE(check.commands.empty());
    } else {
      EXPECT_TRUE(AnyCommandHas(check, c.commandPart)) << c.commandPart;
    }
    EXPECT_NE(check.fix.find(c.fixPart), npos) << check.fix;
  }
}

// Told by the device's numbers and sysfs, as the check finds them on this machine.
TEST(TerminalKind, NamesPseudoTerminalsAndConsolesAndPassesASerialPort) {
  // Lives until the end of the test, because the device list keeps only its path and the loop
  // looks that path up later.
  const pseudo_terminal::RawPseudoTerminal line;
  const std::string user = UserName(getuid());
  struct Device {
    std::string path;
    std::string notSerial;
  };
  // The second value is the exact text expected; an empty one means the device passes as a serial
  // port.
  std::vector<Device> devices = {{line.slavePath(), "a pseudo-terminal of " + user},
                                 {"/dev/tty", "a console of root"}};
  // Where the machine has a serial port's driver.
  if (std::filesystem::exists("/sys/dev/char/4:64/device")) devices.push_back({"/dev/ttyS0", ""});
  for (const Device& device : devices) {
    struct stat node {};
    // stat follows links, so the node describes the device itself. A failed lookup ends the test
    // before a zeroed node can be judged.
    ASSERT_EQ(stat(device.path.c_str(), &node), 0) << device.path;
    EXPECT_EQ(NotASerialPort(node), device.notSerial) << device.path;
  }
}

}  // namespace
}  // namespace vardenkol::check
