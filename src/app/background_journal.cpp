/*
 * Callers format a line and queue it under a mutex; one thread takes the whole queue at once and
 * writes it with the mutex released, so a blocked write holds up no caller. One condition variable
 * wakes that thread for new lines or the stop, the other tells a waiting flush that a batch is
 * done. Whether lines get a priority prefix or a timestamp is settled once, at construction.
 */
#include "app/background_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

namespace vardenkol {
namespace {

const char* PriorityWord(Priority priority) {
  switch (priority) {
    case Priority::Error:
      return "error: ";
    case Priority::Warning:
      return "warning: ";
    case Priority::Info:
      break;
  }
  return "";
}

void WriteAll(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to tell it; the program goes on
    done += static_cast<std::size_t>(written);
  }
}

}  // namespace

// The variable is inherited even when standard error has been redirected, so its device and inode
// are compared with the descriptor's own; a missing or malformed value counts as no.
bool StandardErrorIsJournald() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  struct stat error {};
  if (fstat(STDERR_FILENO, &error) != 0) return false;
  return error.st_dev == device && error.st_ino == inode;
}

std::string FormatLine(Priority priority, const std::string& text, bool toJournald,
                       std::chrono::system_clock::time_point at) {
  if (toJournald) return "<" + std::to_string(static_cast<int>(priority)) + ">" + OneLine(text);
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  // The stamp so far is 19 characters; this appends five, such as ".007 " for 7 ms, well within
  // the 32 bytes.
  std::snprintf(stamp + length, sizeof stamp - length, ".%03d ", static_cast<int>(millis));
  return stamp + std::string(PriorityWord(priority)) + OneLine(text);
}

BackgroundJournal::BackgroundJournal(ServiceNotifier& notifier)
    : toJournald_(StandardErrorIsJournald()),
      notifier_(notifier),
      lineWriter_([this] { writeLines(); }) {}

// Lines still queued are written before the join returns, so a blocked standard error holds up
// destruction too.
BackgroundJournal::~BackgroundJournal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  lineWriter_.join();
}

void BackgroundJournal::write(Priority priority, const std::string& line) {
  std::string formatted =
      FormatLine(priority, line, toJournald_, std::chrono::system_clock::now()) + "\n";
  {
    std::lock_guard lock(mutex_);
    if (lines_.size() >= kQueueLimit) {
      ++dropped_;
      return;
    }
    lines_.push_back(std::move(formatted));
  }
  wake_.notify_all();
}

void BackgroundJournal::setStatus(const std::string& status) {
  notifier_.setStatus(OneLine(status));
}

void BackgroundJournal::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: the writer empties it before it has written the batch.
  written_.wait_for(lock, limit, [this] {
    return lines_.empty() && !writingLines_;
  });
}

void BackgroundJournal::writeLines() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
    // Reached only when stopping with nothing queued. No dropped count is lost here: lines are
    // dropped only while the queue is full, and both are taken together.
    if (lines_.empty()) return;
    const std::deque<std::string> lines = std::exchange(lines_, {});
    const std::size_t dropped = std::exchange(dropped_, 0);
    writingLines_ = true;
    lock.unlock();

    for (const std::string& line : lines) WriteAll(line);
    if (dropped > 0) {
      WriteAll(FormatLine(
                   Priority::Warning,
                   std::to_string(dropped) + " journal lines dropped: standard error was too slow",
                   toJournald_, std::chrono::system_clock::now()) +
               "\n");
    }

    lock.lock();
    writingLines_ = false;
    written_.notify_all();
  }
}

}  // namespace vardenkol
