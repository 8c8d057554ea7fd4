/*
 * Adds to the raw terminal pair a watch that tells when a program closes the slave. The master and
 * the watch are both non-blocking, so releaseAfterClose() and readAvailable() can run on each
 * round of a loop and simply return when nothing is waiting.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace interface_sim {

using pseudo_terminal::Fail;

PseudoTerminal::PseudoTerminal() : line_(O_NONBLOCK) {
  closes_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (closes_ < 0) Fail("inotify_init1");
  // The box's own slave descriptor was opened before this, and stays open: every close seen
  // here is a program's.
  if (inotify_add_watch(closes_, line_.slavePath().c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) <
      0) {
    // close() may change errno, which Fail() reads for its message. The watch is closed by hand
    // because the destructor does not run when the constructor throws.
    const int error = errno;
    ::close(closes_);
    errno = error;
    Fail("watch " + line_.slavePath());
  }
}

PseudoTerminal::~PseudoTerminal() {
  ::close(closes_);
}

void PseudoTerminal::releaseAfterClose() {
  char events[4096];
  bool closed = false;
  while (::read(closes_, events, sizeof events) > 0) closed = true;
  // All waiting events are read first, or the watch would stay readable; several closes need just
  // one release.
  if (closed && ioctl(line_.slave(), TIOCNXCL) != 0) Fail("release " + line_.slavePath());
}

std::string PseudoTerminal::readAvailable() {
  std::string received;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(line_.master(), chunk, sizeof chunk);
    if (got > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN is the normal end: everything that was waiting has been read.
    if (got < 0 && errno != EAGAIN) Fail("read from " + line_.slavePath());
    return received;
  }
}

std::size_t PseudoTerminal::write(const std::string& bytes) {
  return line_.writeMaster(bytes);
}

}  // namespace interface_sim
