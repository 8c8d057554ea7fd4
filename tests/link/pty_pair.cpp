/*
 * Carries bytes between a test on the master side and a reader on the slave side. Writing ends
 * when the kernel counts the bytes as waiting on the slave; reading polls the master against a
 * single deadline and may return less than was asked for.
 */
#include "pty_pair.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "wait_until.h"

namespace vardenkol::testing {
namespace {

// Bytes on the slave that no one has read yet.
std::size_t Waiting(int slave) {
  int count = 0;
  if (ioctl(slave, TIOCINQ, &count) != 0) pseudo_terminal::Fail("TIOCINQ");
  return static_cast<std::size_t>(count);
}

}  // namespace

void PtyPair::write(const std::string& bytes) {
  // Bytes already waiting are counted in: with 3 unread and 5 written, the wait ends at 8. Nothing
  // may drain the slave meanwhile, or the count can stay short.
  const std::size_t before = Waiting(line_.slave());
  line_.writeMaster(bytes);  // a blocking master: it takes every byte
  const bool handedOver =
      test_support::WaitUntil([&] { return Waiting(line_.slave()) >= before + bytes.size(); },
                              std::chrono::seconds(5), std::chrono::microseconds(100));
  if (!handedOver)
    throw std::runtime_error("the pty did not hand the bytes over to " + slavePath());
}

std::string PtyPair::read(std::size_t count, std::chrono::milliseconds timeout) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  std::string received;
  while (received.size() < count) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd master{line_.master(), POLLIN, 0};
    // Held at 0 or more, since poll() takes a negative timeout as no limit.
    if (poll(&master, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) break;
    char chunk[4096];
    const ssize_t got =
        ::read(line_.master(), chunk, std::min(sizeof chunk, count - received.size()));
    if (got <= 0) break;  // the line is down
    received.append(chunk, static_cast<std::size_t>(got));
  }
  return received;
}

}  // namespace vardenkol::testing
