/*
 * Appends lines to a file chosen by each line's local date, opening it on the first line, on a
 * change of date and after a failed open. Losses are counted in lost_ and reported ahead of the
 * next line that gets through. Creating a day's file also triggers the removal of old ones, which
 * goes by file names and not by timestamps.
 */
#include "journal/windows/journal_file.h"

#include <windows.h>

#include <cstdio>
#include <ctime>
#include <optional>
#include <utility>

#include "core/local_calendar.h"
#include "journal/journal_line.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {
namespace {

using std::chrono::sys_days;
using std::chrono::system_clock;

std::chrono::year_month_day LocalDate(system_clock::time_point at) {
  // std::tm counts years from 1900 and months from 0: 127, 0 and 4 give 2027-01-04.
  const std::tm local = LocalCalendar(system_clock::to_time_t(at));
  return std::chrono::year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday;
}

std::string DateName(const std::chrono::year_month_day& date) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return name;
}

// The date a journal file is named by, "2027-01-04.txt"; nothing for any other file.
std::optional<sys_days> DateOfName(const std::wstring& name) {
  // The length is tested first, so that the fixed positions read here and below exist.
  if (name.size() != 14 || name.substr(10) != L".txt" || name[4] != L'-' || name[7] != L'-')
    return std::nullopt;
  // Only digits may reach std::stoi, which throws on other text and would accept a sign or leading
  // spaces.
  for (const std::size_t at : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (name[at] < L'0' || name[at] > L'9') return std::nullopt;
  }
  const std::chrono::year_month_day date{
      std::chrono::year{std::stoi(name.substr(0, 4))},
      std::chrono::month{static_cast<unsigned>(std::stoi(name.substr(5, 2)))},
      std::chrono::day{static_cast<unsigned>(std::stoi(name.substr(8, 2)))}};
  // "2027-02-30.txt" has the right shape but names no real day; it is left alone, where the
  // conversion would turn it into 2 March.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

JournalFile::JournalFile(std::wstring folder)
    : folder_(std::move(folder)), file_(INVALID_HANDLE_VALUE) {}

JournalFile::~JournalFile() {
  close();
}

void JournalFile::write(const std::string& line, system_clock::time_point at) {
  const std::string date = DateName(LocalDate(at));
  // A failed open leaves file_ invalid, so every later line tries again and a folder that becomes
  // writable is picked up without a restart.
  if ((date != date_ || file_ == INVALID_HANDLE_VALUE) && !openFor(date, at)) {
    countLoss();
    return;
  }
  if (lost_ > 0) {
    const std::string told = std::to_string(lost_) + " journal lines not written to " +
                             Utf8(folder_) + ": " + SystemErrorText(lostBecause_);
    // If even the report fails, the current line is lost too: a count of 3 becomes 4, and the next
    // line tries to tell all four.
    if (!append(FormatLine(Priority::Warning, told, false, at) + "\r\n")) {
      countLoss();
      return;
    }
    lost_ = 0;
  }
  if (!append(line + "\r\n")) countLoss();
}

void JournalFile::countLoss() {
  // Later losses only add to the count; the code stays that of the first until a report resets
  // lost_.
  if (lost_++ == 0) lostBecause_ = GetLastError();
}

bool JournalFile::openFor(const std::string& date, system_clock::time_point at) {
  close();
  CreateDirectoryW(folder_.c_str(), nullptr);
  const std::wstring path = folder_ + L"\\" + Wide(date) + L".txt";
  // Appends from every process land whole at the end; readers and a removal may come.
  file_ = CreateFileW(path.c_str(), FILE_APPEND_DATA,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) return false;
  // On success OPEN_ALWAYS sets the last error to tell an existing file from a new one, so it must
  // be read before any other system call changes it.
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  date_ = date;
  if (made) {
    // A lost mark costs no line: the file reads as UTF-8 on today's Notepad without it.
    (void)append(kUtf8Mark);
    removeOld(at);
  }
  return true;
}

void JournalFile::removeOld(system_clock::time_point at) const {
  // On 2027-02-10 this is 2027-01-11: that day's file stays and 2027-01-10.txt goes.
  const sys_days oldestKept = sys_days(LocalDate(at)) - std::chrono::days(kKeptDays);
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder_ + L"\\*.txt").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::optional<sys_days> date = DateOfName(found.cFileName);
    if (date && *date < oldestKept) DeleteFileW((folder_ + L"\\" + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

bool JournalFile::append(const std::string& bytes) {
  DWORD written = 0;
  // A short write, as on a disk that fills up, counts as a failure too.
  return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

void JournalFile::close() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

}  // namespace vardenkol
