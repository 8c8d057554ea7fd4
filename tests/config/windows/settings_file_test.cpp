// settings.dat on Windows: the ANSI code page on disk, UTF-8 in the program, and a save that
// either replaces the file whole or leaves it as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "config/windows/settings_file.h"
#include "core/failure.h"
#include "file_bytes.h"
#include "temporary_directory.h"
#include "text/windows/error_text.h"

namespace {

using test_support::ReadBytes;
using test_support::WriteBytes;
using vardenkol::Failure;
using vardenkol::WindowsSettingsFile;
using Fields = std::array<std::string, vardenkol::kChannelCount>;

const Fields kNoSounds = {" ", " ", " ", " ", " ", " ", " ", " "};
// Built from the channel count, so that it keeps to the number of lines that a save writes.
const std::string kNoSoundsBytes = [] {
  std::string bytes;
  for (int i = 0; i < vardenkol::kChannelCount; ++i) bytes += "\" \"\r\n";
  return bytes;
}();

// Goes through UTF-8 because path::string() would convert to a narrow encoding that may lack the
// Greek letter in the folder's name. The characters are copied one by one, as std::string does not
// take a char8_t string.
std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// A folder whose name the ANSI code page cannot hold, so that every path must go as UTF-16.
class WindowsSettingsFileTest : public testing::Test {
 protected:
  // The members below are initialised before this body runs, so folder_ already holds its path.
  WindowsSettingsFileTest() { std::filesystem::create_directory(folder_); }

  std::string path() const { return Utf8Of(file_); }
  std::string failureOf(const Fields& fields) {
    try {
      WindowsSettingsFile(path()).writeFields(fields);
    } catch (const Failure& failure) {
      return failure.what();
    }
    return {};
  }
  // Nothing but settings.dat: a refused or finished save leaves no new file behind.
  void expectOnlyTheFile() const {
    // An empty folder passes as well, so the tests check the contents of settings.dat separately.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      EXPECT_EQ(entry.path().filename(), file_.filename()) << Utf8Of(entry.path());
    }
  }

  // These three are built in the order of their declaration and each uses the one before it, so
  // the order must stay.
  test_support::TemporaryDirectory directory_{"settings"};
  std::filesystem::path folder_ = directory_.path() / L"instellingen-\u03a9";
  std::filesystem::path file_ = folder_ / L"settings.dat";
};

TEST_F(WindowsSettingsFileTest, StoresTheAnsiCodePageAndReadsBackUtf8) {
  // The bytes expected below hold for one code page: there é is the single byte e9 and the euro
  // sign 80, against two and three bytes in UTF-8.
  if (GetACP() != 1252)
    GTEST_SKIP() << "the expected bytes are Windows-1252's; ACP is " << GetACP();
  Fields fields = kNoSounds;
  fields[0] = "C:\\Geluiden\\caf\xc3\xa9, \"oud\".wav";  // é, a comma and quotes
  fields[3] = "D:\\\xe2\x82\xac.wav";                    // the euro sign, 0x80 in 1252
  WindowsSettingsFile(path()).writeFields(fields);

  std::string expected =
      "\"C:\\Geluiden\\caf\xe9, \"oud\".wav\"\r\n\" \"\r\n\" \"\r\n"
      "\"D:\\\x80.wav\"\r\n";
  // The first four lines are spelled out above; channels 5 to 8 follow here as single spaces.
  for (int i = 4; i < vardenkol::kChannelCount; ++i) expected += "\" \"\r\n";
  EXPECT_EQ(ReadBytes(file_), expected);
  EXPECT_EQ(WindowsSettingsFile(path()).readFields(),
            std::vector<std::string>(fields.begin(), fields.end()));
  expectOnlyTheFile();
}

TEST_F(WindowsSettingsFileTest, RefusesWhatTheFileCannotHoldAndLeavesItAsItWas) {
  struct Case {
    const char* field;
    const char* reason;
  };
  const Case cases[] = {
      {"C:\\\xe6\x97\xa5\xe6\x9c\xac.wav",
       "bevat een teken dat de codetabel van Windows niet kan opslaan."},
      {"C:\\a\r.wav", "bevat een regeleinde of een nulteken."},
      {"C:\\a\n.wav", "bevat een regeleinde of een nulteken."},
      {"C:\\a\r\nb.wav", "bevat een regeleinde of een nulteken."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Written anew for each case, so that a save that wrongly went through in one case cannot
    // upset the next.
    WriteBytes(file_, kNoSoundsBytes);
    Fields fields = kNoSounds;
    // Index 5 is the sixth channel: the message counts from one.
    fields[5] = c.field;
    EXPECT_EQ(failureOf(fields), "De instellingen konden niet worden opgeslagen in " + path() +
                                     ": het pad van Kanaal 6 " + c.reason);
    EXPECT_EQ(ReadBytes(file_), kNoSoundsBytes);
    expectOnlyTheFile();
  }
}

TEST_F(WindowsSettingsFileTest, ReplacingKeepsAttributesAndRefusesAReadOnlyFile) {
  struct Case {
    DWORD attributes;
    bool saved;
  };
  const Case cases[] = {
      {FILE_ATTRIBUTE_HIDDEN, true},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, true},
      {FILE_ATTRIBUTE_READONLY, false},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
  };
  Fields fields = kNoSounds;
  fields[1] = "C:\\b.wav";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    // The case before may have left the file read-only, and then it could not be written anew. On
    // the first round there is no file yet, and the failure of this call is ignored.
    SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteBytes(file_, kNoSoundsBytes);
    ASSERT_TRUE(SetFileAttributesW(file_.c_str(), c.attributes));
    // Read back rather than taken from the case, because the file system may report more bits than
    // were asked for.
    const DWORD before = GetFileAttributesW(file_.c_str());

    const std::string failure = failureOf(fields);
    if (c.saved) {
      EXPECT_EQ(failure, "");
      EXPECT_NE(ReadBytes(file_), kNoSoundsBytes);
    } else {
      // The path comes twice, as the file to be saved and as the culprit. The reason is asked for
      // at run time, since Windows words its errors in the system's language.
      EXPECT_EQ(failure, "De instellingen konden niet worden opgeslagen in " + path() + ": " +
                             path() + ": " + vardenkol::SystemErrorText(ERROR_ACCESS_DENIED));
      EXPECT_EQ(ReadBytes(file_), kNoSoundsBytes);
    }
    EXPECT_EQ(GetFileAttributesW(file_.c_str()), before);
    expectOnlyTheFile();
  }
  // Windows does not delete a read-only file, so the attribute must go before the temporary
  // directory is cleaned up.
  SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(WindowsSettingsFileTest, AMissingFileReadsAsNothingAndIsMadeByTheSave) {
  // A missing file gives no value at all, which differs from a file that holds no lines.
  EXPECT_EQ(WindowsSettingsFile(path()).readFields(), std::nullopt);
  WindowsSettingsFile(path()).writeFields(kNoSounds);
  EXPECT_EQ(ReadBytes(file_), kNoSoundsBytes);
  expectOnlyTheFile();
}

}  // namespace
