#include "pseudo_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace interface_sim {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

void MakeRaw(int fd) {
  termios attributes{};
  if (tcgetattr(fd, &attributes) != 0) Fail("tcgetattr");
  cfmakeraw(&attributes);
  // TCSANOW: nothing already queued is thrown away.
  if (tcsetattr(fd, TCSANOW, &attributes) != 0) Fail("tcsetattr");
}

}  // namespace

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (master_ < 0) Fail("posix_openpt");
  try {
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) Fail("grantpt/unlockpt");
    slavePath_ = ptsname(master_);
    MakeRaw(master_);
    // A cooked slave would echo and edit bytes that arrive before the program opens it.
    slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
    if (slave_ < 0) Fail("open " + slavePath_);
    MakeRaw(slave_);
  } catch (...) {
    ::close(master_);
    throw;
  }
}

PseudoTerminal::~PseudoTerminal() {
  ::close(slave_);
  ::close(master_);
}

std::string PseudoTerminal::readAvailable() {
  std::string received;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(master_, chunk, sizeof chunk);
    if (got > 0) {
      received.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno != EAGAIN) Fail("read from " + slavePath_);
    return received;
  }
}

std::size_t PseudoTerminal::write(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (errno == EAGAIN) {
      break;
    } else if (errno != EINTR) {
      Fail("write to " + slavePath_);
    }
  }
  return done;
}

}  // namespace interface_sim
