// The Windows journal on a pipe that stands as standard error, and in its day's file.
#include "journal/windows/background_journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>

#include "file_bytes.h"
#include "temporary_directory.h"

namespace {

using vardenkol::Priority;
using vardenkol::WindowsJournal;

// Standard error as a pipe, for as long as it lives; the journal takes the handle it finds.
class StandardErrorOnPipe {
 public:
  StandardErrorOnPipe() : previous_(GetStdHandle(STD_ERROR_HANDLE)) {
    CreatePipe(&read_, &write_, nullptr, 1 << 16);
    SetStdHandle(STD_ERROR_HANDLE, write_);
  }
  ~StandardErrorOnPipe() {
    SetStdHandle(STD_ERROR_HANDLE, previous_);
    CloseHandle(read_);
    CloseHandle(write_);
  }
  StandardErrorOnPipe(const StandardErrorOnPipe&) = delete;
  StandardErrorOnPipe& operator=(const StandardErrorOnPipe&) = delete;

  std::string written() const {
    DWORD available = 0;
    PeekNamedPipe(read_, nullptr, 0, nullptr, &available, nullptr);
    std::string text(available, '\0');
    DWORD got = 0;
    if (available > 0) ReadFile(read_, text.data(), available, &got, nullptr);
    text.resize(got);
    return text;
  }

 private:
  HANDLE previous_;
  HANDLE read_ = nullptr;
  HANDLE write_ = nullptr;
};

const std::string kStamp = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";

// The folder of the journal's files, gone with the test.
class JournalFolder {
 public:
  std::wstring path() const { return (directory_.path() / "journal").wstring(); }
  // Every file's bytes, in the order of their names.
  std::string written() const {
    std::string all;
    for (const auto& file : std::filesystem::directory_iterator(directory_.path() / "journal"))
      all += test_support::ReadBytes(file.path());
    return all;
  }

 private:
  test_support::TemporaryDirectory directory_{"journal"};
};

TEST(WindowsJournal, EachLineGoesOutWithItsTimeAndPriorityInTheOrderWritten) {
  const StandardErrorOnPipe standardError;
  const JournalFolder folder;
  WindowsJournal journal(folder.path());
  journal.write(Priority::Info, "Verbonden");
  journal.write(Priority::Error, "geen\ngeluid");
  journal.write(Priority::Warning, "poort weg");
  journal.flush(std::chrono::seconds(10));
  EXPECT_TRUE(std::regex_match(standardError.written(),
                               std::regex(kStamp + "Verbonden\n" + kStamp + "error: geen geluid\n" +
                                          kStamp + "warning: poort weg\n")))
      << standardError.written();
  // The file the same, in CR LF after the mark that says UTF-8.
  EXPECT_TRUE(std::regex_match(
      folder.written(), std::regex("\xEF\xBB\xBF" + kStamp + "Verbonden\r\n" + kStamp +
                                   "error: geen geluid\r\n" + kStamp + "warning: poort weg\r\n")))
      << folder.written();
}

TEST(WindowsJournal, WhatIsQueuedWhenItEndsIsStillWritten) {
  const StandardErrorOnPipe standardError;
  const JournalFolder folder;
  {
    WindowsJournal journal(folder.path());
    for (int i = 0; i < 20; ++i) journal.write(Priority::Info, "regel " + std::to_string(i));
  }
  const std::string written = standardError.written();
  EXPECT_NE(written.find("regel 0\n"), std::string::npos) << written;
  EXPECT_NE(written.find("regel 19\n"), std::string::npos) << written;
}

}  // namespace
