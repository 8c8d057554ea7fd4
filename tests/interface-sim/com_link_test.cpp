/*
 * Exercises the symbolic link that a ComLink keeps at com1 in a given directory: it is there while
 * the object lives, goes with it, and is refused where the entry already present may not be taken
 * over. The tests use fresh temporary directories and look at the entry itself, not at what it
 * points to, because a link's target may be absent.
 */
#include "com_link.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <stdexcept>

#include "temporary_directory.h"

namespace interface_sim {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryDirectory;

// Compared as the text of a link; the tests themselves do not open it.
const fs::path kLine = "/dev/pts/4242";

TEST(ComLink, LinksComOneToTheLineAndRemovesItAtTheEnd) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  {
    ComLink link(directory.path(), kLine);
    EXPECT_EQ(fs::read_symlink(com1), kLine);
  }
  // symlink_status does not follow the link. A plain exists(com1) would also be false for a
  // leftover link whose device is gone, and so hide it.
  EXPECT_FALSE(fs::exists(fs::symlink_status(com1)));
  EXPECT_EQ(std::distance(fs::directory_iterator(directory.path()), {}), 0);
}

TEST(ComLink, ReplacesALinkLeftByAnEarlierRun) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  // The target is another pseudo-terminal than kLine, so the takeover rests on the kind of target
  // and not on an equal path.
  fs::create_symlink("/dev/pts/7", com1);
  ComLink link(directory.path(), kLine);
  EXPECT_EQ(fs::read_symlink(com1), kLine);
}

TEST(ComLink, RefusesToReplaceAnythingElse) {
  const std::pair<const char*, std::function<void(const fs::path&)>> entries[] = {
      {"link to a real port", [](const fs::path& at) { fs::create_symlink("/dev/ttyUSB0", at); }},
      {"link to nothing", [](const fs::path& at) { fs::create_symlink("/nowhere/com1", at); }},
      {"regular file", [](const fs::path& at) { std::ofstream(at) << "keep"; }},
      {"directory", [](const fs::path& at) { fs::create_directory(at); }},
  };
  for (const auto& [name, make] : entries) {
    TemporaryDirectory directory;
    const fs::path com1 = directory.path() / "com1";
    make(com1);
    // Taken without following, so the link to nothing counts as a symlink here and not as a
    // missing file.
    const auto before = fs::symlink_status(com1).type();
    EXPECT_THROW(ComLink(directory.path(), kLine), std::runtime_error) << name;
    EXPECT_EQ(fs::symlink_status(com1).type(), before) << name;
    // A replaced link would still have the type symlink, so its target is checked as well.
    if (fs::is_symlink(fs::symlink_status(com1))) {
      EXPECT_NE(fs::read_symlink(com1), kLine) << name;
    }
  }
}

TEST(ComLink, LeavesAnEntrySomeoneElsePutThereMeanwhile) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  {
    ComLink link(directory.path(), kLine);
    // The swap happens while the object lives; its destructor has to notice that com1 is no longer
    // the link it made.
    fs::remove(com1);
    fs::create_symlink("/dev/ttyUSB0", com1);
  }
  EXPECT_EQ(fs::read_symlink(com1), "/dev/ttyUSB0");
}

TEST(ComLink, RefusesADirectoryThatIsNotThere) {
  TemporaryDirectory directory;
  EXPECT_THROW(ComLink(directory.path() / "missing", kLine), std::runtime_error);
}

}  // namespace
}  // namespace interface_sim
