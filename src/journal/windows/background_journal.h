#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "core/journal.h"
#include "journal/line_queue.h"
#include "journal/windows/journal_file.h"

namespace vardenkol {

// The journal on Windows: each line to the day's file in `folder` (JournalFile), to the
// debugger's output and, where the process has one, to standard error, written by a thread of
// its own so that no tick waits for any of them.
// What the queue of lines could not hold is told with the next line that goes out. There is no
// service manager to take the status line.
class WindowsJournal : public Journal {
 public:
  explicit WindowsJournal(std::wstring folder);
  ~WindowsJournal() override;
  WindowsJournal(const WindowsJournal&) = delete;
  WindowsJournal& operator=(const WindowsJournal&) = delete;

  void write(Priority priority, const std::string& line) override;
  void setStatus(const std::string&) override {}

  // Waits, at most `limit`, until everything queued is written: before the process ends.
  void flush(std::chrono::milliseconds limit);

 private:
  void writeLines();
  void writeOut(const std::string& line);

  void* standardError_;  // nothing when the process has none
  JournalFile file_;     // the writer thread's alone
  LineQueue lines_{false};
  std::thread lineWriter_;
};

}  // namespace vardenkol
