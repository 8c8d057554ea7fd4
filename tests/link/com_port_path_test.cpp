/*
 * Checks which device path a port number yields: an entry for that port in the program's directory
 * wins even if its target is gone, and without one port n falls back to /dev/ttyS(n-1).
 */
#include "link/linux/com_port_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "temporary_directory.h"

namespace vardenkol {
namespace {

enum class Entry { Link, DanglingLink, None };

struct PathCase {
  const char* name;
  Entry entry;  // what stands at com1 in the program's directory
  int number;
  const char* expected;  // relative to the program's directory unless absolute
};

void PrintTo(const PathCase& path, std::ostream* out) {
  *out << path.name;
}

class ComPortPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(ComPortPathTest, FindsThePortsEntry) {
  const PathCase& c = GetParam();
  const test_support::TemporaryDirectory directory("com-port-path");
  const std::filesystem::path& dir = directory.path();
  if (c.entry == Entry::Link) std::filesystem::create_symlink("/dev/null", dir / "com1");
  // The target is never created, so a lookup that followed the link would see nothing at com1 and
  // fall back to /dev/ttyS0.
  if (c.entry == Entry::DanglingLink) std::filesystem::create_symlink(dir / "absent", dir / "com1");

  // An absolute expectation such as /dev/ttyS2 is compared as it stands; com1 is first joined to
  // the temporary directory, whose path is known only at run time.
  const std::filesystem::path expected = c.expected;
  EXPECT_EQ(ComPortPath(dir.string(), c.number),
            expected.is_absolute() ? expected.string() : (dir / expected).string());
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ComPortPathTest,
    ::testing::Values(PathCase{"Link", Entry::Link, 1, "com1"},
                      PathCase{"DanglingLinkIsStillThePort", Entry::DanglingLink, 1, "com1"},
                      PathCase{"NoEntry", Entry::None, 1, "/dev/ttyS0"},
                      PathCase{"NoEntryForPort3", Entry::None, 3, "/dev/ttyS2"},
                      PathCase{"OtherPortsEntryIgnored", Entry::Link, 3, "/dev/ttyS2"}),
    [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace vardenkol
