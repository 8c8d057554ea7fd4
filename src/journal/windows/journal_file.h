#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace vardenkol {

// The journal as files that staff open with Notepad: one per local date in a folder,
// "2027-01-04.txt", UTF-8 (marked as such for older Notepads) with CR LF, open to readers
// while lines are added, shared by every process of the installation. A file more than
// kKeptDays old is removed when a new day's file begins. A line the file cannot take (a full
// disk, a folder that may not be written) is lost, counted, and told by the next line that
// goes in. For one thread: the journal's writer.
class JournalFile {
 public:
  static constexpr int kKeptDays = 30;

  explicit JournalFile(std::wstring folder);
  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // `line` without its line end, dated `at`.
  void write(const std::string& line, std::chrono::system_clock::time_point at);

 private:
  bool openFor(const std::string& date, std::chrono::system_clock::time_point at);
  void removeOld(std::chrono::system_clock::time_point at) const;
  bool append(const std::string& bytes);
  void countLoss();
  void close();

  std::wstring folder_;
  std::string date_;  // of the open file
  void* file_;        // INVALID_HANDLE_VALUE when none is open
  std::size_t lost_ = 0;
  unsigned long lostBecause_ = 0;  // the system's error code of the first loss
};

}  // namespace vardenkol
