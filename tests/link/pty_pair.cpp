#include "pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vardenkol::testing {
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

PtyPair::PtyPair() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0) Fail("posix_openpt");
  if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
    ::close(master_);
    Fail("grantpt/unlockpt");
  }
  slavePath_ = ptsname(master_);
  MakeRaw(master_);
  // A cooked slave would echo and edit bytes that arrive before the port is opened.
  const int slave = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  if (slave < 0) Fail("open " + slavePath_);
  MakeRaw(slave);
  ::close(slave);
}

PtyPair::~PtyPair() {
  closeMaster();
}

void PtyPair::write(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno != EINTR) Fail("write to pty master");
    if (written > 0) done += static_cast<std::size_t>(written);
  }
}

std::string PtyPair::read(std::size_t count, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::string received;
  while (received.size() < count) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd master{master_, POLLIN, 0};
    if (poll(&master, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) break;
    char chunk[4096];
    const ssize_t got = ::read(master_, chunk, std::min(sizeof chunk, count - received.size()));
    // EIO: no slave is open (yet, or any more).
    if (got <= 0) break;
    received.append(chunk, static_cast<std::size_t>(got));
  }
  return received;
}

void PtyPair::closeMaster() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

}  // namespace vardenkol::testing
