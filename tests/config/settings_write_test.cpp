#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "config/settings_file.h"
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

const Fields kNoSounds = {" ", " ", " ", " ", " ", " ", " ", " "};

// A disk that takes a few bytes a call and is full after `room` bytes.
WriteCall diskWithRoomFor(std::size_t room) {
  auto written = std::make_shared<std::size_t>(0);
  return [=](int fd, const void* data, std::size_t size) -> ssize_t {
    if (*written == room) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t count = ::write(fd, data, std::min({size, room - *written, std::size_t{3}}));
    if (count > 0) *written += static_cast<std::size_t>(count);
    return count;
  };
}

// The description of the failure the save throws; empty when it goes through.
std::string failureOf(SettingsFile settings, const Fields& fields) {
  try {
    settings.writeFields(fields);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

std::string saveFailure(const std::string& path, int reason) {
  return "De instellingen konden niet worden opgeslagen in " + path + ": " + std::strerror(reason);
}

TEST(SettingsWrite, WritesExactlyEightQuotedLines) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");

  SettingsFile(path).writeFields({"/s/a.wav", " ", " ", "/s/d.wav", " ", " ", " ", " "});
  EXPECT_EQ(ReadBytes(path),
            "\"/s/a.wav\"\r\n\" \"\r\n\" \"\r\n\"/s/d.wav\"\r\n"
            "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n");

  SettingsFile(path).writeFields(kNoSounds);
  EXPECT_EQ(ReadBytes(path),
            "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));
}

TEST(SettingsWrite, PathsSurviveSaveAndLoad) {
  TemporaryDirectory directory;
  const Fields fields = {
      "/s/a, b.wav", " ", "/s/ leading and trailing .wav", "/s/één €.wav", "/s/say \"hi\".wav", " ",
      "/s/x.wav",    " "};
  // Left by a save that was interrupted: the next save must not trip over it.
  WriteBytes(directory.file("settings.dat.new"), "stale");

  SettingsFile(directory.file("settings.dat")).writeFields(fields);

  const auto read = SettingsFile(directory.file("settings.dat")).readFields();
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(std::equal(read->begin(), read->end(), fields.begin(), fields.end()));
  EXPECT_FALSE(std::filesystem::exists(directory.file("settings.dat.new")));
}

TEST(SettingsWrite, InterruptedSaveLeavesOldFile) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  const Fields newFields = {"/s/new-a.wav", "/s/new-b.wav", " ", " ", " ", " ", " ", " "};
  const std::size_t newSize = 2 * (12 + 4) + 6 * 5;

  for (std::size_t room : {std::size_t{0}, std::size_t{1}, std::size_t{20}, newSize - 1}) {
    SCOPED_TRACE(room);
    SettingsFile(path).writeFields({"/s/old.wav", " ", " ", " ", " ", " ", " ", " "});
    const std::string old = ReadBytes(path);

    EXPECT_EQ(failureOf(SettingsFile(path, diskWithRoomFor(room)), newFields),
              saveFailure(path, ENOSPC));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
  }

  // The same trickling disk with room enough saves, so the fault alone stopped it above.
  SettingsFile(path, diskWithRoomFor(newSize)).writeFields(newFields);
  EXPECT_EQ(SettingsFile(path).readFields()->front(), "/s/new-a.wav");
}

TEST(SettingsWrite, FailuresNameTheSystemsReason) {
  TemporaryDirectory directory;
  const std::string missing = directory.file("gone/settings.dat");
  EXPECT_EQ(failureOf(SettingsFile(missing), kNoSounds), saveFailure(missing, ENOENT));

  // The rename is the step that fails when a directory stands in the file's place.
  const std::string occupied = directory.file("settings.dat");
  std::filesystem::create_directory(occupied);
  WriteBytes(occupied + "/keep", "x");
  EXPECT_EQ(failureOf(SettingsFile(occupied), kNoSounds), saveFailure(occupied, EISDIR));
  EXPECT_EQ(ReadBytes(occupied + "/keep"), "x");
  EXPECT_FALSE(std::filesystem::exists(occupied + ".new"));
}

TEST(SettingsWrite, RefusesFieldThatWouldSpillOntoTheNextLine) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  SettingsFile(path).writeFields(kNoSounds);
  const std::string old = ReadBytes(path);

  for (const std::string& field :
       {std::string("/s/a\nb.wav"), std::string("/s/a\rb.wav"), std::string("/s/a\0b.wav", 10)}) {
    Fields fields = kNoSounds;
    fields[2] = field;
    EXPECT_NE(failureOf(SettingsFile(path), fields), "");
  }
  EXPECT_EQ(ReadBytes(path), old);
}

}  // namespace
