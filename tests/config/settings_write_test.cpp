/*
 * Checks that a save writes eight quoted lines, and that a save that fails leaves the old contents
 * and no stray files. The tests save through SettingsFile into a temporary directory, then look at
 * the bytes, the directory's listing and the file modes. Faults come from a replaceable write call
 * that runs out of room, or from the file system itself: a missing folder, a directory in the way,
 * a looping link, a read-only file. Failure texts are compared whole, so the path asked for, the
 * culprit and the system's reason must all agree.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/linux/settings_file.h"
#include "core/failure.h"
#include "file_bytes.h"
#include "temporary_directory.h"

namespace {

using test_support::ReadBytes;
using test_support::TemporaryDirectory;
using test_support::WriteBytes;

using vardenkol::Failure;
using vardenkol::SettingsFile;
using vardenkol::WriteCall;
using Fields = std::array<std::string, vardenkol::kChannelCount>;

// A field of one space is written as a quoted space with CR LF, five bytes, so a file of eight
// such lines takes 40.
const Fields kNoSounds = {" ", " ", " ", " ", " ", " ", " ", " "};

// A disk that takes a few bytes a call and is full after `room` bytes.
WriteCall diskWithRoomFor(std::size_t room) {
  // The count sits behind a shared pointer so that copies of the callable draw on the same room. A
  // plain captured number could not be changed in this lambda either, as it is not mutable.
  auto written = std::make_shared<std::size_t>(0);
  return [=](int fd, const void* data, std::size_t size) -> ssize_t {
    // Equality is enough, since the write below never goes past the room. errno has to be set by
    // hand, because no system call has failed and the save's message is expected to give ENOSPC as
    // its reason.
    if (*written == room) {
      errno = ENOSPC;
      return -1;
    }
    // At most three bytes go through, so the save must carry on after short writes. With room for
    // 20 and enough on offer, six calls take 3 bytes, the seventh takes 2 and the eighth fails.
    const ssize_t count = ::write(fd, data, std::min({size, room - *written, std::size_t{3}}));
    if (count > 0) *written += static_cast<std::size_t>(count);
    return count;
  };
}

// The description of the failure the save throws; empty when it goes through.
std::string failureOf(SettingsFile settings, const Fields& fields) {
  // Just a Failure is turned into text; another kind of exception leaves the function and fails
  // the test.
  try {
    settings.writeFields(fields);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

// What a save of `path` that `culprit` stopped for `reason` tells.
std::string saveFailure(const std::string& path, const std::string& culprit, int reason) {
  // The path asked for and the culprit can differ: a full disk names the directory, and a save
  // through a link to a read-only file names the link's target.
  return "De instellingen konden niet worden opgeslagen in " + path + ": " + culprit + ": " +
         std::strerror(reason);
}

// The names in `directory`, sorted: a save leaves nothing of its own behind.
std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  // A directory iterator gives its entries in no fixed order, so the names are sorted before lists
  // are compared.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::perms modeOf(const std::string& path) {
  return std::filesystem::status(path).permissions();
}

TEST(SettingsWrite, WritesExactlyEightQuotedLines) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");

  SettingsFile(path).writeFields({"/s/a.wav", " ", " ", "/s/d.wav", " ", " ", " ", " "});
  EXPECT_EQ(ReadBytes(path),
            "\"/s/a.wav\"\r\n\" \"\r\n\" \"\r\n\"/s/d.wav\"\r\n"
            "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n");

  // This save is shorter than the one before, 40 bytes against 54, so a tail left over from the
  // old contents would show up.
  SettingsFile(path).writeFields(kNoSounds);
  EXPECT_EQ(ReadBytes(path),
            "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n");
  EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.dat"});
}

TEST(SettingsWrite, PathsSurviveSaveAndLoad) {
  TemporaryDirectory directory;
  const Fields fields = {
      "/s/a, b.wav", " ", "/s/ leading and trailing .wav", "/s/één €.wav", "/s/say \"hi\".wav", " ",
      "/s/x.wav",    " "};
  // Left over, say by an older program: no save may trip over them, nor remove them.
  std::filesystem::create_directory(directory.file("settings.dat.new"));
  // The file inside keeps the directory from being removed or replaced as an empty one could be,
  // and shows afterwards that it was left alone.
  WriteBytes(directory.file("settings.dat.new/x"), "x");
  WriteBytes(directory.file("settings.dat.new-1"), "stale");

  SettingsFile(directory.file("settings.dat")).writeFields(fields);

  const auto read = SettingsFile(directory.file("settings.dat")).readFields();
  ASSERT_TRUE(read.has_value());
  // The two containers differ in type, so they are compared as ranges. With both ends given, a
  // different number of fields fails as well.
  EXPECT_TRUE(std::equal(read->begin(), read->end(), fields.begin(), fields.end()));
  EXPECT_EQ(namesIn(directory.path()),
            (std::vector<std::string>{"settings.dat", "settings.dat.new", "settings.dat.new-1"}));
  EXPECT_EQ(ReadBytes(directory.file("settings.dat.new/x")), "x");
}

TEST(SettingsWrite, InterruptedSaveLeavesOldFile) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  const Fields newFields = {"/s/new-a.wav", "/s/new-b.wav", " ", " ", " ", " ", " ", " "};
  // The two paths have 12 characters each, plus two quotes and CR LF; the six other lines take 5
  // bytes. That makes 32 + 30 = 62.
  const std::size_t newSize = 2 * (12 + 4) + 6 * 5;

  // The disk fills before the first byte, after one byte, four bytes into the second line (the
  // first takes 16), and with nothing but the last line feed missing. Even that last case must
  // count as a failed save.
  for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{20}, newSize - 1}) {
    SCOPED_TRACE(room);
    SettingsFile(path).writeFields({"/s/old.wav", " ", " ", " ", " ", " ", " ", " "});
    const std::string old = ReadBytes(path);

    EXPECT_EQ(failureOf(SettingsFile(path, diskWithRoomFor(room)), newFields),
              saveFailure(path, directory.path().string(), ENOSPC));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.dat"});
  }

  // The same trickling disk with room enough saves, so the fault alone stopped it above.
  SettingsFile(path, diskWithRoomFor(newSize)).writeFields(newFields);
  EXPECT_EQ(SettingsFile(path).readFields()->front(), "/s/new-a.wav");
}

TEST(SettingsWrite, FailuresNameTheSystemsReason) {
  TemporaryDirectory directory;
  const std::string missing = directory.file("gone/settings.dat");
  EXPECT_EQ(failureOf(SettingsFile(missing), kNoSounds),
            saveFailure(missing, directory.file("gone"), ENOENT));

  // The rename is the step that fails when a directory stands in the file's place.
  const std::string occupied = directory.file("settings.dat");
  std::filesystem::create_directory(occupied);
  // A directory with something in it cannot be replaced by a rename, and the contents show that
  // the failed save did not touch it.
  WriteBytes(occupied + "/keep", "x");
  EXPECT_EQ(failureOf(SettingsFile(occupied), kNoSounds), saveFailure(occupied, occupied, EISDIR));
  EXPECT_EQ(ReadBytes(occupied + "/keep"), "x");
  EXPECT_EQ(namesIn(directory.path()), std::vector<std::string>{"settings.dat"});

  const std::string looped = directory.file("looped.dat");
  // The link points to itself, so following it ends in ELOOP instead of at a file to replace.
  std::filesystem::create_symlink("looped.dat", looped);
  EXPECT_EQ(failureOf(SettingsFile(looped), kNoSounds), saveFailure(looped, looped, ELOOP));
}

struct LinkedSettings {
  const char* name;
  // The link's text, from the program directory "program" beside the directory "kept".
  const char* link;
  // When false, the link dangles and the save has to create the file at its far end.
  bool targetExists;
};

void PrintTo(const LinkedSettings& linked, std::ostream* out) {
  *out << linked.name;
}

class LinkedSave : public ::testing::TestWithParam<LinkedSettings> {};

// An installer's link to a kept copy: the copy is saved, in its own directory, and the link
// stays as it was.
TEST_P(LinkedSave, ReplacesTheTargetAndKeepsTheLink) {
  TemporaryDirectory directory;
  std::filesystem::create_directories(directory.path() / "program");
  std::filesystem::create_directories(directory.path() / "kept");
  const std::string kept = directory.file("kept/settings.dat");
  if (GetParam().targetExists) {
    WriteBytes(kept, "old");
    // A mode that a new file would not get under the common umask of 022, so that keeping it can
    // be told from making it afresh.
    std::filesystem::permissions(kept, std::filesystem::perms(0640));
  }
  // The longest chain runs from program/settings.dat to kept/hop-link, to kept/hop, to
  // kept/settings.dat. A relative link counts from the directory that holds it: the last one says
  // just "settings.dat", which seen from "program" would be the first link again.
  std::filesystem::create_symlink("../kept/hop", directory.file("kept/hop-link"));
  std::string link = GetParam().link;
  // The temporary directory is known only at run time, so the absolute case gets it put in front
  // here.
  if (link.front() == '/') link = directory.path().string() + link;
  const std::string path = directory.file("program/settings.dat");
  std::filesystem::create_symlink(link, path);
  std::filesystem::create_symlink("settings.dat", directory.file("kept/hop"));

  SettingsFile(path).writeFields(kNoSounds);

  // A rename onto the path itself would have put a regular file in the link's place, and
  // read_symlink would throw.
  EXPECT_EQ(std::filesystem::read_symlink(path).string(), link);
  EXPECT_EQ(SettingsFile(kept).readFields()->size(), 8U);
  if (GetParam().targetExists) {
    EXPECT_EQ(modeOf(kept), std::filesystem::perms(0640));
  }
  // Both directories are listed, so a leftover shows whether the new file was made beside the link
  // or beside its target.
  EXPECT_EQ(namesIn(directory.path() / "program"), std::vector<std::string>{"settings.dat"});
  EXPECT_EQ(namesIn(directory.path() / "kept"),
            (std::vector<std::string>{"hop", "hop-link", "settings.dat"}));
}

INSTANTIATE_TEST_SUITE_P(
    Links, LinkedSave,
    ::testing::Values(LinkedSettings{"Relative", "../kept/settings.dat", true},
                      LinkedSettings{"Absolute", "/kept/settings.dat", true},
                      LinkedSettings{"ThroughTwoMoreLinks", "../kept/hop-link", true},
                      LinkedSettings{"ToAFileNotYetThere", "../kept/settings.dat", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsWrite, KeepsTheModeAndLeavesAReadOnlyFileAlone) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  SettingsFile(path).writeFields(kNoSounds);
  // An odd mode on purpose: a replacement made with default rights would not come out as 0604.
  std::filesystem::permissions(path, std::filesystem::perms(0604));
  SettingsFile(path).writeFields({"/s/a.wav", " ", " ", " ", " ", " ", " ", " "});
  EXPECT_EQ(modeOf(path), std::filesystem::perms(0604));

  // Read-only for everyone: refused even for a user whom the system would let write, and the
  // box names the file.
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  const std::string old = ReadBytes(path);
  EXPECT_EQ(failureOf(SettingsFile(path), kNoSounds), saveFailure(path, path, EACCES));
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(modeOf(path), std::filesystem::perms(0444));

  // Reached through a link, the file named is the one that is read-only.
  const std::string link = directory.file("link.dat");
  std::filesystem::create_symlink("settings.dat", link);
  EXPECT_EQ(failureOf(SettingsFile(link), kNoSounds), saveFailure(link, path, EACCES));
  EXPECT_EQ(namesIn(directory.path()), (std::vector<std::string>{"link.dat", "settings.dat"}));
}

TEST(SettingsWrite, FirstSaveInAGroupsFolderStaysWritableForTheGroup) {
  struct Case {
    std::filesystem::perms folder;
    std::filesystem::perms saved;
  };
  // The umask belongs to the whole process and decides the mode of new files, so it is fixed for
  // the test and put back afterwards. With 022 a plain new file gets 0666 less 022, which is 0644.
  const mode_t umaskBefore = ::umask(022);
  // The setgid bit alone changes nothing, as the 02755 folder shows. Where the group may also
  // write in the folder, 02775, the file gets group write in spite of the umask.
  for (const Case& c : {Case{std::filesystem::perms(0755), std::filesystem::perms(0644)},
                        Case{std::filesystem::perms(02755), std::filesystem::perms(0644)},
                        Case{std::filesystem::perms(02775), std::filesystem::perms(0664)}}) {
    TemporaryDirectory directory;
    std::filesystem::permissions(directory.path(), c.folder);
    const std::string path = directory.file("settings.dat");
    SettingsFile(path).writeFields(kNoSounds);
    EXPECT_EQ(modeOf(path), c.saved) << "folder " << std::oct << static_cast<int>(c.folder);
  }
  ::umask(umaskBefore);
}

TEST(SettingsWrite, RefusesFieldThatWouldSpillOntoTheNextLine) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  SettingsFile(path).writeFields(kNoSounds);
  const std::string old = ReadBytes(path);

  // The third string gives its length, 10, so that the NUL and what follows it are part of the
  // field.
  for (const std::string& field :
       {std::string("/s/a\nb.wav"), std::string("/s/a\rb.wav"), std::string("/s/a\0b.wav", 10)}) {
    Fields fields = kNoSounds;
    fields[2] = field;
    EXPECT_NE(failureOf(SettingsFile(path), fields), "");
  }
  EXPECT_EQ(ReadBytes(path), old);
}

}  // namespace
