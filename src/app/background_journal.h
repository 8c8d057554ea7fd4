#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "app/service_notifier.h"
#include "core/journal.h"

namespace vardenkol {

// The journal on standard error, written by a thread of its own: standard error may block
// (journald slow, a terminal paused), and no tick may wait for it. The queue of lines is
// bounded; what it could not hold is counted and told once there is room again. The status
// line goes to the service manager's notifier.
class BackgroundJournal : public Journal {
 public:
  static constexpr std::size_t kQueueLimit = 512;

  explicit BackgroundJournal(ServiceNotifier& notifier);
  ~BackgroundJournal() override;
  BackgroundJournal(const BackgroundJournal&) = delete;
  BackgroundJournal& operator=(const BackgroundJournal&) = delete;

  void write(Priority priority, const std::string& line) override;
  void setStatus(const std::string& status) override;

  // Waits, at most `limit`, until everything queued is written: before the process ends.
  void flush(std::chrono::milliseconds limit);

 private:
  void writeLines();

  const bool toJournald_;
  ServiceNotifier& notifier_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::deque<std::string> lines_;
  std::size_t dropped_ = 0;
  bool writingLines_ = false;
  bool stopping_ = false;
  std::thread lineWriter_;
};

// Whether standard error is the stream that journald handed this process (JOURNAL_STREAM
// names its device and inode), so that lines take journald's priority prefix.
bool StandardErrorIsJournald();

// One line as it goes out: "<4>text" to journald, else the local time and the text.
std::string FormatLine(Priority priority, const std::string& text, bool toJournald,
                       std::chrono::system_clock::time_point at);

}  // namespace vardenkol
