// bass.dll reached from the Windows program: loaded from a folder whose name the ANSI code page
// cannot hold, handed sound paths of any character, and why it refused a file or itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/bass_library.h"
#include "audio/sound_file_access.h"
#include "bass.h"
#include "core/failure.h"
#include "file_bytes.h"
#include "stand_in_record.h"
#include "temporary_directory.h"
#include "text/windows/error_text.h"

namespace {

using vardenkol::BassLibrary;
using vardenkol::Failure;

// Set apart from BASS_UNICODE, so that the flag test can tell what the caller asked for from what
// the wrapper adds.
constexpr std::uint32_t kFrontLeft = BASS_PAIR_FRONT | BASS_MEMBER_LEFT;

// The wrapper takes its paths as UTF-8. path::string() would go through the ANSI code page, which
// may have no place for these names; u8string() does not, and its char8_t units are copied byte
// for byte.
std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The bass.dll built beside this test.
std::filesystem::path BuiltLibrary() {
  // A null module means the running executable, so the working directory plays no part.
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"bass.dll";
}

class WindowsBassLibraryTest : public testing::Test {
 protected:
  WindowsBassLibraryTest() {
    std::filesystem::create_directory(folder_);
    std::filesystem::copy_file(BuiltLibrary(), folder_ / L"bass.dll");
  }

  // Gives the text of the Failure, or an empty string when the library loads, which then fails a
  // comparison with the expected message. An exception of another type passes through and fails
  // the test.
  std::string failureOfLoading(const std::filesystem::path& library) {
    try {
      BassLibrary().load(Utf8Of(library));
    } catch (const Failure& failure) {
      return failure.what();
    }
    return {};
  }

  test_support::TemporaryDirectory directory_{"library"};
  // Built from directory_, so it has to be declared after it. Code page 1252, for one, holds
  // neither of the two escaped characters.
  std::filesystem::path folder_ = directory_.path() / L"programma-\u03a9-\u65e5";
};

TEST_F(WindowsBassLibraryTest, LoadsFromAFolderOfAnyName) {
  BassLibrary library;
  library.load(Utf8Of(folder_ / L"bass.dll"));
  EXPECT_EQ(library.BASS_GetVersion(), BASS_VERSION);
}

// The library's side of BASS_UNICODE is the library's own test; here, what the program hands it.
TEST_F(WindowsBassLibraryTest, HandsSoundPathsOverAsUtf16) {
  const std::filesystem::path standIn = folder_ / L"stand-in" / L"bass.dll";
  std::filesystem::create_directory(standIn.parent_path());
  std::filesystem::copy_file(
      BuiltLibrary().parent_path().parent_path() / L"stand-ins" / L"windows" / L"bass.dll",
      standIn);
  BassLibrary library;
  library.load(Utf8Of(standIn));
  // Asked for by full path, since a bass.dll from another folder may be loaded too. The handle
  // adds no reference: the module has to stay loaded through `library`.
  const HMODULE module = GetModuleHandleW(standIn.c_str());
  ASSERT_NE(module, nullptr);
  const auto record = reinterpret_cast<StandInRecord* (*)()>(
      reinterpret_cast<void*>(GetProcAddress(module, "StandIn_Record")));
  ASSERT_NE(record, nullptr);

  const std::wstring sound = L"C:\\Geluiden\\\u03a9-\u65e5-\u00e9.wav";
  library.BASS_StreamCreateFile(Utf8Of(sound), kFrontLeft);
  EXPECT_EQ(record()->flags, kFrontLeft | BASS_UNICODE);
  EXPECT_EQ(std::wstring(record()->wide_file), sound);
}

TEST_F(WindowsBassLibraryTest, RefusesACutOrMissingLibraryWithTheLoadersReason) {
  const std::filesystem::path cut = folder_ / L"cut.dll";
  // The first 4096 bytes still begin like a DLL, but the image they describe is cut short.
  test_support::WriteBytes(cut, test_support::ReadBytes(folder_ / L"bass.dll").substr(0, 4096));
  const std::filesystem::path missing = folder_ / L"none.dll";
  const std::string prefix = "De audiobibliotheek kon niet worden geladen: ";
  // The loader's words name the file where the system's text has a place for it.
  const std::string cutFailure = failureOfLoading(cut);
  // The expected reason comes from the system too, so the test holds in whatever language Windows
  // speaks.
  EXPECT_EQ(cutFailure, prefix + Utf8Of(cut) + ": " +
                            vardenkol::SystemErrorText(ERROR_BAD_EXE_FORMAT, "cut.dll"));
  EXPECT_EQ(cutFailure.find('%'), std::string::npos) << cutFailure;
  // With no file name to put in, the placeholder has to go without leaving a double space behind.
  const std::string withoutInsert = vardenkol::SystemErrorText(ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(withoutInsert.find('%'), std::string::npos) << withoutInsert;
  EXPECT_EQ(withoutInsert.find("  "), std::string::npos) << withoutInsert;
  EXPECT_EQ(failureOfLoading(missing),
            prefix + Utf8Of(missing) + ": " + vardenkol::SystemErrorText(ERROR_MOD_NOT_FOUND));
}

TEST_F(WindowsBassLibraryTest, TellsWhyASoundFileCannotBeRead) {
  const std::filesystem::path readable = folder_ / L"\u03a9.wav";
  test_support::WriteBytes(readable, "RIFF");
  struct Case {
    std::filesystem::path path;
    std::string reason;
  };
  // Windows has separate error codes for an absent file and an absent folder on the way to it;
  // both have to come out as "missing".
  const Case cases[] = {
      {readable, ""},
      {folder_ / L"\u03a9-weg.wav", "missing"},
      {folder_ / L"weg" / L"a.wav", "missing"},
      {folder_, "a directory, no regular file"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vardenkol::WhySoundFileUnreadable(Utf8Of(c.path)), c.reason) << Utf8Of(c.path);
  }
}

}  // namespace
