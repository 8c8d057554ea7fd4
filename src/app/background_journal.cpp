#include "app/background_journal.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "core/local_time.h"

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
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d ", static_cast<int>(millis));
  return DateAndTimeOfDay(at) + fraction + PriorityWord(priority) + OneLine(text);
}

BackgroundJournal::BackgroundJournal()
    : toJournald_(StandardErrorIsJournald()),
      lineWriter_([this] { writeLines(); }),
      statusSender_([this] { sendStatuses(); }) {}

BackgroundJournal::~BackgroundJournal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  lineWriter_.join();
  statusSender_.join();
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
  {
    std::lock_guard lock(mutex_);
    // Only the newest status matters; one not sent yet is simply replaced.
    status_ = "STATUS=" + OneLine(status);
  }
  wake_.notify_all();
}

void BackgroundJournal::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  written_.wait_for(lock, limit, [this] {
    return lines_.empty() && !status_ && !writingLines_ && !sendingStatus_;
  });
}

void BackgroundJournal::writeLines() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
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

void BackgroundJournal::sendStatuses() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || status_; });
    if (!status_) return;
    const std::string status = *std::exchange(status_, std::nullopt);
    sendingStatus_ = true;
    lock.unlock();

    // Without a service manager there is no socket, and this does nothing.
    sd_notify(0, status.c_str());

    lock.lock();
    sendingStatus_ = false;
    written_.notify_all();
  }
}

}  // namespace vardenkol
