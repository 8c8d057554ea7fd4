#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "core/journal.h"

namespace vardenkol {

// The lines on their way from the threads that tell them to a journal's one writer. Putting
// a line never waits for the writer: the queue is bounded, and a line it cannot hold is
// counted, the count going out as a warning right after the line before it.
class LineQueue {
 public:
  static constexpr std::size_t kLimit = 512;

  // Lines are formatted for journald or, otherwise, with the local time.
  explicit LineQueue(bool toJournald) : toJournald_(toJournald) {}

  // Any thread.
  void put(Priority priority, const std::string& line);
  // Ends the writer's waitAndTake once the queue is empty.
  void close();
  bool closed() const;

  // The writer's: the next line as it goes out (without its line end) and, when lines were
  // lost after it, the warning that says how many; nothing when the queue is empty.
  std::vector<std::string> take();
  // The same, waiting for a line; nothing only once closed and empty.
  std::vector<std::string> waitAndTake();

  // Waits, at most `limit`, until the writer has written every line put before: it has come
  // back for more and found none.
  void flush(std::chrono::milliseconds limit);

 private:
  struct Entry {
    std::string line;
    std::size_t droppedAfter = 0;  // lines lost right after this one, the queue being full
  };

  std::vector<std::string> takeLocked();

  const bool toJournald_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable written_;
  std::deque<Entry> lines_;
  bool idle_ = true;
  bool closed_ = false;
};

}  // namespace vardenkol
