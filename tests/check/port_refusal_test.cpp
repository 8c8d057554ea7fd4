// Why a port is refused, as the journal and the installer's check tell it.

#include "link/linux/port_refusal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "raw_pseudo_terminal.h"
#include "temporary_directory.h"

namespace vardenkol {
namespace {

namespace fs = std::filesystem;

TEST(PortRefusal, NamesAMissingPortALinkToNothingNoSerialPortAndALockOfAnotherProcess) {
  test_support::TemporaryDirectory directory("refusal");
  const fs::path missing = directory.path() / "com1";
  EXPECT_EQ(PortRefusal(missing), "missing: nothing at " + missing.string());

  const fs::path dangling = directory.path() / "com2";
  fs::create_symlink(directory.path() / "no-such-port", dangling);
  EXPECT_EQ(PortRefusal(dangling), "missing: " + dangling.string() + " is a link to " +
                                       (directory.path() / "no-such-port").string() +
                                       ", which does not exist");

  pseudo_terminal::RawPseudoTerminal line;
  const fs::path linked = directory.path() / "com3";
  fs::create_symlink(line.slavePath(), linked);
  EXPECT_EQ(PortRefusal(linked), "") << "a free line";

  // What opens, but answers none of the terminal requests Qt SerialPort sets a line up with.
  const fs::path fifo = directory.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const fs::path& target : {fs::path("/dev/zero"), fifo}) {
    const fs::path link = directory.path() / ("com-" + target.filename().string());
    fs::create_symlink(target, link);
    const PortProblem problem = FindPortProblem(link);
    EXPECT_EQ(problem.kind, PortProblem::Kind::NoSerialPort);
    EXPECT_EQ(problem.text, "no serial port: " + target.string() + " is no terminal device");
  }

  // Qt SerialPort's lock, held by a live process that is not this one.
  std::string name = fs::path(line.slavePath()).lexically_relative("/dev").string();
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path lock = fs::path("/run/lock") / ("LCK.." + name);
  if (!std::ofstream(lock)) GTEST_SKIP() << "cannot write " << lock;
  std::ofstream(lock) << getppid() << "\nholder\nhost\n";
  EXPECT_EQ(PortRefusal(linked), "locked: " + lock.string() + " of " + UserName(getuid()) +
                                     " (process " + std::to_string(getppid()) + ")");
  fs::remove(lock);
}

}  // namespace
}  // namespace vardenkol
