#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/journal.h"

namespace vardenkol {

// The journal on Windows: each line to the debugger's output and, where the process has
// one, to standard error, written by a thread of its own so that no tick waits for either.
// The queue of lines is bounded; what it could not hold is counted and told with the next
// line that goes out. There is no service manager to take the status line.
class WindowsJournal : public Journal {
 public:
  static constexpr std::size_t kQueueLimit = 512;

  WindowsJournal();
  ~WindowsJournal() override;
  WindowsJournal(const WindowsJournal&) = delete;
  WindowsJournal& operator=(const WindowsJournal&) = delete;

  void write(Priority priority, const std::string& line) override;
  void setStatus(const std::string&) override {}

  // Waits, at most `limit`, until everything queued is written: before the process ends.
  void flush(std::chrono::milliseconds limit);

 private:
  struct Entry {
    std::string line;              // as it goes out, without its line end
    std::size_t droppedAfter = 0;  // lines lost right after this one, the queue being full
  };

  void writeLines();
  void writeOut(const std::string& line);

  void* standardError_;  // nothing when the process has none
  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable written_;
  std::deque<Entry> lines_;
  bool idle_ = true;
  bool stopping_ = false;
  std::thread lineWriter_;
};

}  // namespace vardenkol
