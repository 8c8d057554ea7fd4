/*
 * Hands formatted lines from the threads that put them to one writer, under a single mutex. The
 * writer takes one entry at a time, and coming back to an empty queue is what tells flush() that
 * the lines before are out. Once closed, waitAndTake() still hands out what is queued before it
 * returns nothing.
 */
#include "journal/line_queue.h"

#include <utility>

#include "journal/journal_line.h"

namespace vardenkol {

void LineQueue::put(Priority priority, const std::string& line) {
  // Formatted before the lock is taken, so other threads are not held up by it.
  std::string formatted = FormatLine(priority, line, toJournald_, std::chrono::system_clock::now());
  {
    std::lock_guard lock(mutex_);
    if (lines_.size() < kLimit) {
      lines_.push_back({std::move(formatted)});
    } else {
      // With 512 lines waiting, three more puts leave the last entry with a count of 3.
      ++lines_.back().droppedAfter;
    }
  }
  queued_.notify_one();
}

void LineQueue::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  queued_.notify_all();
}

bool LineQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::vector<std::string> LineQueue::take() {
  std::lock_guard lock(mutex_);
  return takeLocked();
}

std::vector<std::string> LineQueue::waitAndTake() {
  std::unique_lock lock(mutex_);
  if (lines_.empty()) {
    idle_ = true;
    written_.notify_all();
  }
  queued_.wait(lock, [this] { return closed_ || !lines_.empty(); });
  return takeLocked();
}

void LineQueue::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  written_.wait_for(lock, limit, [this] { return lines_.empty() && idle_; });
}

std::vector<std::string> LineQueue::takeLocked() {
  // A taken line leaves idle_ false until the next call, so an empty queue alone does not count as
  // written.
  idle_ = lines_.empty();
  if (idle_) {
    written_.notify_all();
    return {};
  }
  Entry entry = std::move(lines_.front());
  lines_.pop_front();
  std::vector<std::string> out{std::move(entry.line)};
  if (entry.droppedAfter > 0) {
    out.push_back(FormatLine(Priority::Warning, DroppedLines(entry.droppedAfter), toJournald_,
                             std::chrono::system_clock::now()));
  }
  return out;
}

}  // namespace vardenkol
