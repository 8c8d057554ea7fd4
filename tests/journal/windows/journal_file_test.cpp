// The journal's files on Windows: a file per local date, readable while it is written, the
// old ones removed, and a folder that cannot be written costing lines that are counted.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "journal/windows/journal_file.h"
#include "temporary_directory.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;
using test_support::ReadBytes;
using test_support::WriteBytes;
using vardenkol::JournalFile;

// Local noon of the day, so that no time zone moves it to another date.
system_clock::time_point LocalNoon(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  return system_clock::from_time_t(std::mktime(&local));
}

class JournalFileTest : public testing::Test {
 protected:
  test_support::TemporaryDirectory directory_{"journal"};
  fs::path folder_ = directory_.path() / "journal";
};

TEST_F(JournalFileTest, EachDateHasItsFileInUtf8WithCrLfAndTheOldOnesGo) {
  fs::create_directory(folder_);
  struct Kept {
    const char* name;
    bool kept;  // once 2027-01-04's file begins
  };
  const Kept files[] = {
      {"2026-12-04.txt", false},  // 31 days before
      {"2026-12-05.txt", true},   // 30 days before
      {"2026-13-01.txt", true},   // no date
      {"notes.txt", true},       {"2026-01-01.log", true},
  };
  for (const Kept& file : files) WriteBytes(folder_ / file.name, "old\r\n");

  {
    JournalFile journal(folder_.wstring());
    journal.write("2027-01-03 23:59:59.000 before midnight", LocalNoon(2027, 1, 3));
    journal.write(
        "2027-01-04 00:00:01.000 stra\xC3\x9F"
        "e",
        LocalNoon(2027, 1, 4));
    journal.write("2027-01-04 00:00:02.000 after", LocalNoon(2027, 1, 4));
  }
  EXPECT_EQ(ReadBytes(folder_ / "2027-01-03.txt"),
            "\xEF\xBB\xBF"
            "2027-01-03 23:59:59.000 before midnight\r\n");
  EXPECT_EQ(ReadBytes(folder_ / "2027-01-04.txt"),
            "\xEF\xBB\xBF"
            "2027-01-04 00:00:01.000 stra\xC3\x9F"
            "e\r\n"
            "2027-01-04 00:00:02.000 after\r\n");
  for (const Kept& file : files) EXPECT_EQ(fs::exists(folder_ / file.name), file.kept) << file.name;
}

// Notepad reads the file while the program and its watcher both add to it.
TEST_F(JournalFileTest, TwoWritersAppendWholeLinesWhileAReaderHasTheFileOpen) {
  const auto today = LocalNoon(2027, 1, 4);
  JournalFile program(folder_.wstring());
  program.write("one", today);
  const fs::path path = folder_ / "2027-01-04.txt";
  HANDLE reader =
      CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << GetLastError();
  JournalFile watcher(folder_.wstring());
  watcher.write("two", today);
  program.write("three", today);
  char bytes[64] = {};
  DWORD read = 0;
  ASSERT_TRUE(ReadFile(reader, bytes, sizeof bytes - 1, &read, nullptr));
  CloseHandle(reader);
  EXPECT_EQ(std::string(bytes, read),
            "\xEF\xBB\xBF"
            "one\r\ntwo\r\nthree\r\n");
}

TEST_F(JournalFileTest, LinesAFolderCannotTakeAreCountedAndToldOnceItCan) {
  const auto today = LocalNoon(2027, 1, 4);
  WriteBytes(folder_, "a file where the folder should be");
  JournalFile journal(folder_.wstring());
  journal.write("lost one", today);
  journal.write("lost two", today);
  fs::remove(folder_);
  journal.write("kept", today);
  const std::string written = ReadBytes(folder_ / "2027-01-04.txt");
  const auto told = written.find("warning: 2 journal lines not written to ");
  ASSERT_NE(told, std::string::npos) << written;
  EXPECT_LT(told, written.find("kept"));
  EXPECT_EQ(written.find("lost"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.size() - 6), "kept\r\n");
}

}  // namespace
