// A save that cannot be completed, through the controller and the real settings file: the
// operator is told why, and the settings of the last good save are what the next start reads.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "config/linux/settings_file.h"
#include "controller_fixture.h"
#include "file_bytes.h"

namespace vardenkol::testing {
namespace {

using test_support::ReadBytes;

// A disk that takes `room` bytes, then reports itself full.
WriteCall diskFullAfter(std::size_t room) {
  auto left = std::make_shared<std::size_t>(room);
  return [left](int fd, const void* data, std::size_t size) -> ssize_t {
    if (*left == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t written = ::write(fd, data, std::min(size, *left));
    if (written > 0) *left -= static_cast<std::size_t>(written);
    return written;
  };
}

struct SaveFault {
  const char* name;
  WriteCall (*disk)();
  // Puts the fault in place in the program directory; nothing for a disk fault.
  void (*prepare)(const std::filesystem::path& directory);
  int reason;
};

void PrintTo(const SaveFault& fault, std::ostream* out) {
  *out << fault.name;
}

class SaveFails : public ControllerTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(SaveFails, OperatorIsToldAndTheOldSettingsSurvive) {
  const std::string settingsPath = (directory / "settings.dat").string();
  const std::string oldSound = makeSound("old.wav");
  const std::string newSound = makeSound("new.wav");
  SettingsFile(settingsPath).writeFields({oldSound, " ", " ", " ", " ", " ", " ", " "});
  const std::string saved = ReadBytes(settingsPath);
  if (GetParam().prepare) GetParam().prepare(directory);

  SettingsFile file(settingsPath, GetParam().disk());
  Controller faulty(directory.string(),
                    Platform{window, boxes, dialog, port, audio, file, events, exit});
  faulty.Form_Load();
  ASSERT_EQ(faulty.channels().SoundFile(0), oldSound);
  dialog.choices = {newSound};
  faulty.btnOpen_Click(0);
  faulty.Opslaan_Click();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find(std::strerror(GetParam().reason)), std::string::npos)
      << boxes.shown[0].text;
  EXPECT_EQ(boxes.shown[0].icon, BoxIcon::Exclamation);
  EXPECT_EQ(ReadBytes(settingsPath), saved);

  // The next start reads what the last good save wrote.
  SettingsFile again(settingsPath);
  Controller next(directory.string(),
                  Platform{window, boxes, dialog, port, audio, again, events, exit});
  next.Form_Load();
  EXPECT_EQ(next.channels().SoundFile(0), oldSound);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFails,
    ::testing::Values(SaveFault{"DiskFullAtOnce", [] { return diskFullAfter(0); }, nullptr, ENOSPC},
                      SaveFault{"DiskFullHalfWay", [] { return diskFullAfter(9); }, nullptr,
                                ENOSPC},
                      // Made read-only on purpose: not replaced.
                      SaveFault{"ReadOnly", [] { return WriteCall(::write); },
                                [](const std::filesystem::path& directory) {
                                  std::filesystem::permissions(directory / "settings.dat",
                                                               std::filesystem::perms(0444));
                                },
                                EACCES}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vardenkol::testing
