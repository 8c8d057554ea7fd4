#pragma once

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "core/journal.h"
#include "journal/line_queue.h"
#include "journal/linux/journal_output.h"
#include "journal/repeat_collapse.h"
#include "journal/source_limit.h"
#include "service/linux/service_notifier.h"

namespace vardenkol {

// The journal on standard error, written by a thread of its own that never waits for it:
// standard error may not take a line (journald slow, a terminal paused, a pipe nobody reads),
// and no tick may wait for it. What the queue of lines could not hold is told once standard
// error takes lines again. The same thread forwards what the rest of the process writes to
// descriptor 2 (ALSA, Qt, plugins), as warnings: each repeated line once a minute, and at most
// SourceLimit::kPerSecond lines a second, so that a library that writes without end cannot
// fill a disk. The status line goes to the service manager's notifier.
class BackgroundJournal : public Journal {
 public:
  // A longer line of others is cut into pieces of this length.
  static constexpr std::size_t kLongestForeignLine = 4096;

  // Writes to `output` and forwards the lines that arrive on `foreign`, the reading end of
  // the pipe that stands as descriptor 2 (-1: none); takes both descriptors over.
  BackgroundJournal(int output, int foreign, ServiceNotifier& notifier);
  ~BackgroundJournal() override;
  BackgroundJournal(const BackgroundJournal&) = delete;
  BackgroundJournal& operator=(const BackgroundJournal&) = delete;

  void write(Priority priority, const std::string& line) override;
  void setStatus(const std::string& status) override;

  // Waits, at most `limit`, until everything queued is written.
  void flush(std::chrono::milliseconds limit);
  // Before the process ends: tells what the repeats and the limit held back, then flushes,
  // within `limit` in all.
  void finish(std::chrono::milliseconds limit);

  // Where the lines go, for a report that cannot take the queue (a signal handler's).
  const JournalOutput& output() const { return output_; }

 private:
  void writeLines();
  // Writes queued lines until the queue is empty or standard error has no room; `pending`
  // holds what it did not take of the line going out.
  void writeQueued(std::string& pending);
  // Takes in what arrived on the foreign pipe; false once it has ended.
  bool readForeign(std::string& partial);
  // Puts the reports due at `now`: every one, whether due or not, once the process ends.
  void putReports(RepeatCollapse::Clock::time_point now, bool ending);
  int pollTimeout() const;

  JournalOutput output_;
  int foreign_;
  int wake_;
  ServiceNotifier& notifier_;
  LineQueue lines_;
  // The writer's own.
  RepeatCollapse repeats_;
  SourceLimit foreignLimit_{"standard error"};
  std::atomic<bool> ending_ = false;
  std::promise<void> endReportsPut_;
  const std::shared_future<void> endReports_ = endReportsPut_.get_future().share();
  std::thread lineWriter_;
};

}  // namespace vardenkol
