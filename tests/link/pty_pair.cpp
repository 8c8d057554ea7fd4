#include "pty_pair.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vardenkol::testing {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// Only the code under test holds the slave: reads on the master end when it closes the port.
PtyPair::PtyPair() {
  line_.closeSlave();
}

void PtyPair::write(const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(line_.master(), bytes.data() + done, bytes.size() - done);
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
    pollfd master{line_.master(), POLLIN, 0};
    if (poll(&master, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) break;
    char chunk[4096];
    const ssize_t got =
        ::read(line_.master(), chunk, std::min(sizeof chunk, count - received.size()));
    // EIO: no slave is open (yet, or any more).
    if (got <= 0) break;
    received.append(chunk, static_cast<std::size_t>(got));
  }
  return received;
}

}  // namespace vardenkol::testing
