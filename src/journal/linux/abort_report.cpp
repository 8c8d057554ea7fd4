/*
 * Writes the reason for a SIGABRT straight to the journal's descriptor from within the signal
 * handler. ReportAborts stores the descriptors and prefixes and then installs the handler. When
 * the signal comes, the handler forwards the foreign pipe, tells the sender apart and raises the
 * signal again.
 */
#include "journal/linux/abort_report.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace vardenkol {
namespace {

// Set once, before the handler is, and only read by it.
int output = -1;
int foreign = -1;
bool watchdog = false;
const char* errorPrefix = "";
const char* warningPrefix = "";

void Write(const char* text, std::size_t length) {
  (void)!::write(output, text, length);
}
void Write(const char* text) {
  Write(text, std::strlen(text));
}

// Fills the buffer from its end, as the lowest digit comes first: 407 is stored as 7, 0, 4 and
// reads correctly from `at` on. The do loop gives 0 its one digit.
void WriteNumber(long number) {
  char digits[24];
  std::size_t at = sizeof digits;
  do {
    digits[--at] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && at > 0);
  Write(digits + at, sizeof digits - at);
}

// What waits in the pipe, each line as a warning.
void ForwardForeign() {
  if (foreign < 0) return;
  // Kept across reads, so a line split over two buffers gets one prefix.
  bool lineStart = true;
  char buffer[4096];
  // Ends when read returns nothing or fails; an empty pipe that still has writers does that only
  // when it is non-blocking.
  for (ssize_t got; (got = ::read(foreign, buffer, sizeof buffer)) > 0;) {
    for (const char *at = buffer, *end = buffer + got; at < end;) {
      if (lineStart) Write(warningPrefix);
      const void* lineEnd = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      const char* next = lineEnd != nullptr ? static_cast<const char*>(lineEnd) + 1 : end;
      Write(at, static_cast<std::size_t>(next - at));
      lineStart = lineEnd != nullptr;
      at = next;
    }
  }
  // Ends an unfinished last line, so that the abort line starts on its own.
  if (!lineStart) Write("\n");
}

void ReportAbort(int, siginfo_t* info, void*) {
  ForwardForeign();
  Write(errorPrefix);
  // si_pid names a sender only for these codes, so it is not looked at for others.
  const bool fromProcess = info->si_code == SI_USER || info->si_code == SI_QUEUE;
  if (fromProcess && watchdog && info->si_pid == getppid()) {
    Write(
        "SIGABRT received from the service manager: its watchdog got no ping, as the event "
        "loop stopped answering\n");
  } else if (fromProcess && info->si_pid != getpid()) {
    Write("SIGABRT received from process ");
    WriteNumber(info->si_pid);
    Write("\n");
  } else {
    Write("aborted: the program ended itself (the lines before say why)\n");
  }
  // The handler was reset on entry: the signal, blocked until it returns, then takes its
  // default action.
  raise(SIGABRT);
}

}  // namespace

void ReportAborts(const JournalOutput& journal, int foreignLines, bool watchdogOn) {
  output = journal.descriptor();
  foreign = foreignLines;
  watchdog = watchdogOn;
  // Chosen here as string literals, so the handler has nothing to format or allocate.
  errorPrefix = journal.toJournald() ? "<3>" : "error: ";
  warningPrefix = journal.toJournald() ? "<4>" : "warning: ";
  struct sigaction action {};
  action.sa_sigaction = ReportAbort;
  action.sa_flags = SA_SIGINFO | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(SIGABRT, &action, nullptr);
}

}  // namespace vardenkol
