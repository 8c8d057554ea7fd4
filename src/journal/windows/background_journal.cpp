/*
 * Passes lines through a queue from the callers to one writer thread, which hands each in turn to
 * the file, the debugger and standard error. Destruction closes the queue and then waits for that
 * thread.
 */
#include "journal/windows/background_journal.h"

#include <windows.h>

#include <utility>

#include "text/windows/code_page.h"

namespace vardenkol {
namespace {

void* StandardError() {
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  return error == INVALID_HANDLE_VALUE ? nullptr : error;
}

}  // namespace

// The thread may run before this constructor returns, so lineWriter_ must stay the last member
// declared: the queue, file and handle it uses are then already built.
WindowsJournal::WindowsJournal(std::wstring folder)
    : standardError_(StandardError()),
      file_(std::move(folder)),
      lineWriter_([this] { writeLines(); }) {}

WindowsJournal::~WindowsJournal() {
  // Must come before the join, as writeLines() returns only on an empty batch.
  lines_.close();
  lineWriter_.join();
}

void WindowsJournal::write(Priority priority, const std::string& line) {
  lines_.put(priority, line);
}

void WindowsJournal::flush(std::chrono::milliseconds limit) {
  lines_.flush(limit);
}

void WindowsJournal::writeLines() {
  for (auto next = lines_.waitAndTake(); !next.empty(); next = lines_.waitAndTake()) {
    for (const std::string& line : next) writeOut(line);
  }
}

void WindowsJournal::writeOut(const std::string& line) {
  file_.write(line, std::chrono::system_clock::now());
  OutputDebugStringW(Wide(line + "\n").c_str());
  if (standardError_ == nullptr) return;
  const std::string bytes = line + "\n";
  DWORD written = 0;
  WriteFile(standardError_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace vardenkol
