#include "journal/windows/background_journal.h"

#include <windows.h>

#include <utility>

#include "journal/journal_line.h"
#include "text/windows/code_page.h"

namespace vardenkol {
namespace {

void* StandardError() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error == INVALID_HANDLE_VALUE ? nullptr : error;
}

}  // namespace

WindowsJournal::WindowsJournal()
    : standardError_(StandardError()), lineWriter_([this] { writeLines(); }) {}

WindowsJournal::~WindowsJournal() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  lineWriter_.join();
}

void WindowsJournal::write(Priority priority, const std::string& line) {
  std::string formatted = FormatLine(priority, line, false, std::chrono::system_clock::now());
  {
    std::lock_guard lock(mutex_);
    if (lines_.size() < kQueueLimit) {
      lines_.push_back({std::move(formatted)});
    } else {
      ++lines_.back().droppedAfter;
    }
  }
  queued_.notify_one();
}

void WindowsJournal::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  written_.wait_for(lock, limit, [this] { return lines_.empty() && idle_; });
}

void WindowsJournal::writeLines() {
  std::unique_lock lock(mutex_);
  for (;;) {
    idle_ = lines_.empty();
    if (idle_) written_.notify_all();
    queued_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
    if (lines_.empty()) return;
    idle_ = false;
    Entry entry = std::move(lines_.front());
    lines_.pop_front();
    lock.unlock();
    writeOut(entry.line);
    if (entry.droppedAfter > 0) {
      writeOut(FormatLine(Priority::Warning, DroppedLines(entry.droppedAfter), false,
                          std::chrono::system_clock::now()));
    }
    lock.lock();
  }
}

void WindowsJournal::writeOut(const std::string& line) {
  OutputDebugStringW(Wide(line + "\n").c_str());
  if (standardError_ == nullptr) return;
  const std::string bytes = line + "\n";
  DWORD written = 0;
  WriteFile(standardError_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace vardenkol
