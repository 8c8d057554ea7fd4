/*
 * Opens a pseudo-terminal pair, puts it in raw mode and owns both descriptors. The constructor
 * unlocks the slave before it opens it, and closes what it has opened if a step fails. Failures go
 * through Fail(), which adds the text for the current errno.
 */
#include "raw_pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace pseudo_terminal {

// Must be called before anything else can change errno.
void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

namespace {

void MakeRaw(int fd) {
  termios attributes{};
  if (tcgetattr(fd, &attributes) != 0) Fail("tcgetattr");
  // Raw mode passes bytes unchanged: no echo, no line editing and no translation of line ends.
  cfmakeraw(&attributes);
  // TCSANOW: nothing already queued is thrown away.
  if (tcsetattr(fd, TCSANOW, &attributes) != 0) Fail("tcsetattr");
}

}  // namespace

RawPseudoTerminal::RawPseudoTerminal(int masterFlags) {
  // Close-on-exec: a program started beside the line must not keep it up after it is closed.
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | masterFlags);
  if (master_ < 0) Fail("posix_openpt");
  try {
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("grantpt/unlockpt");
    // ptsname() returns a buffer that a later call may overwrite, so the path is copied into a
    // string.
    slavePath_ = ptsname(master_);
    MakeRaw(master_);
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave_ < 0) Fail("open " + slavePath_);
    MakeRaw(slave_);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so both ends are closed
    // here.
    closeSlave();
    closeMaster();
    throw;
  }
}

RawPseudoTerminal::~RawPseudoTerminal() {
  closeSlave();
  closeMaster();
}

std::size_t RawPseudoTerminal::writeMaster(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      // A non-blocking master that is full ends the loop, and the caller learns from the count how
      // much went out; an interrupted write is tried again.
      break;
    } else if (errno != EINTR) {
      Fail("write to the master of " + slavePath_);
    }
  }
  return done;
}

void RawPseudoTerminal::closeSlave() {
  if (slave_ >= 0) ::close(slave_);
  // The -1 makes a second call harmless, where closing the old number again could hit a descriptor
  // opened since.
  slave_ = -1;
}

void RawPseudoTerminal::closeMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace pseudo_terminal
