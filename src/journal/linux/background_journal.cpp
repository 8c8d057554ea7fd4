/*
 * Runs the journal's writer thread around one poll loop. Callers put lines in the queue and wake
 * the thread through an eventfd; the thread writes them out, reads the foreign pipe and queues its
 * lines and the held-back reports as warnings. The repeat and limit state belongs to that thread
 * alone, which is why finish() asks it for the last reports instead of collecting them itself.
 */
#include "journal/linux/background_journal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace vardenkol {
BackgroundJournal::BackgroundJournal(int output, int foreign, ServiceNotifier& notifier)
    : output_(output),
      foreign_(foreign),
      wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      notifier_(notifier),
      lines_(output_.toJournald()),
      lineWriter_([this] { writeLines(); }) {}

BackgroundJournal::~BackgroundJournal() {
  // The queue is closed before the wake, so the thread finds it closed when it looks. The
  // descriptors are closed only after the join, as the thread polls them until then.
  lines_.close();
  (void)eventfd_write(wake_, 1);
  lineWriter_.join();
  ::close(wake_);
  if (foreign_ >= 0) ::close(foreign_);
}

void BackgroundJournal::write(Priority priority, const std::string& line) {
  lines_.put(priority, line);
  (void)eventfd_write(wake_, 1);
}

void BackgroundJournal::setStatus(const std::string& status) {
  notifier_.setStatus(OneLine(status));
}

void BackgroundJournal::flush(std::chrono::milliseconds limit) {
  lines_.flush(limit);
}

void BackgroundJournal::finish(std::chrono::milliseconds limit) {
  // One deadline covers both waits: if the reports take 30 of 100 ms, flush gets the 70 left.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Only the first call wakes the thread; a later one finds the future already set.
  if (!ending_.exchange(true)) (void)eventfd_write(wake_, 1);
  endReports_.wait_until(deadline);
  flush(std::chrono::ceil<std::chrono::milliseconds>(std::max(
      deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{})));
}

void BackgroundJournal::writeLines() {
  std::string pending;  // the line going out: what standard error has not taken yet
  std::string partial;  // what arrived on the foreign pipe since its last line break
  bool foreignOpen = foreign_ >= 0;
  bool endReported = false;
  for (;;) {
    writeQueued(pending);
    if (lines_.closed()) return;
    // poll skips negative descriptors. Output is watched only while bytes are pending, since one
    // with room would otherwise end every poll at once.
    pollfd waits[] = {{wake_, POLLIN, 0},
                      {foreignOpen ? foreign_ : -1, POLLIN, 0},
                      {pending.empty() ? -1 : output_.descriptor(), POLLOUT, 0}};
    if (::poll(waits, 3, pollTimeout()) < 0 && errno != EINTR) return;
    eventfd_t ignored = 0;
    // Resets the counter; left unread, it would keep the next poll from waiting.
    if (waits[0].revents != 0) (void)eventfd_read(wake_, &ignored);
    if (waits[1].revents != 0) foreignOpen = readForeign(partial);
    const bool ending = !endReported && ending_;
    // The reports are queued before the promise is set, so the flush in finish() waits for them
    // too. endReported keeps the promise from being set twice, which would throw.
    putReports(RepeatCollapse::Clock::now(), ending);
    if (ending) {
      endReported = true;
      endReportsPut_.set_value();
    }
  }
}

void BackgroundJournal::putReports(RepeatCollapse::Clock::time_point now, bool ending) {
  for (const std::string& report : ending ? repeats_.remaining() : repeats_.due(now)) {
    lines_.put(Priority::Warning, report);
  }
  if (const auto report = ending ? foreignLimit_.remaining() : foreignLimit_.due(now)) {
    lines_.put(Priority::Warning, *report);
  }
}

int BackgroundJournal::pollTimeout() const {
  std::optional<RepeatCollapse::Clock::time_point> due = repeats_.nextDue();
  if (const auto limitDue = foreignLimit_.nextDue(); limitDue && (!due || *limitDue < *due)) {
    due = limitDue;
  }
  if (!due) return -1;
  // Rounded up: a report due in 2.3 ms waits 3, whereas 2 would wake the loop too early. A time
  // already past gives 0, and no report at all gives -1, which waits without end.
  const auto wait =
      std::chrono::ceil<std::chrono::milliseconds>(*due - RepeatCollapse::Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(wait.count(), 0));
}

void BackgroundJournal::writeQueued(std::string& pending) {
  for (;;) {
    // The next line is fetched only once the one before is out completely, so lines never mix, and
    // the queue is told of an empty return only when nothing is pending.
    if (pending.empty()) {
      const std::vector<std::string> next = lines_.take();
      if (next.empty()) return;
      for (const std::string& line : next) pending += line + "\n";
    }
    pending.erase(0, output_.write(pending));
    if (!pending.empty()) return;
  }
}

bool BackgroundJournal::readForeign(std::string& partial) {
  char buffer[4096];
  const ssize_t got = ::read(foreign_, buffer, sizeof buffer);
  if (got > 0) partial.append(buffer, static_cast<std::size_t>(got));
  // With 5000 bytes and no line break, 4096 go out as one piece and 904 stay in `partial` for the
  // next read.
  for (std::size_t end;
       (end = partial.find('\n')) != std::string::npos || partial.size() >= kLongestForeignLine;) {
    const bool whole = end < kLongestForeignLine;
    const std::string line = partial.substr(0, whole ? end : kLongestForeignLine);
    partial.erase(0, whole ? end + 1 : kLongestForeignLine);
    const auto now = RepeatCollapse::Clock::now();
    // The order matters: a line that repeats_ holds back never reaches foreignLimit_.
    if (!line.empty() && repeats_.admit(line, now) && foreignLimit_.admit(now)) {
      lines_.put(Priority::Warning, line);
    }
  }
  // At its end every writer of descriptor 2 is gone.
  return got > 0 || (got < 0 && (errno == EINTR || errno == EAGAIN));
}

}  // namespace vardenkol
