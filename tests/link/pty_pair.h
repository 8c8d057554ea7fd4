#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "raw_pseudo_terminal.h"

namespace vardenkol::testing {

// A pseudo-terminal pair in raw mode on both sides: the test holds the master, the code
// under test opens the slave path as its serial port. Failures throw std::runtime_error.
// The pair keeps a slave of its own, never read, to see what waits there for the port.
class PtyPair {
 public:
  PtyPair() = default;
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  const std::string& slavePath() const { return line_.slavePath(); }

  // Writes every byte to the master, and returns once they wait on the slave for the port
  // to read: a pty hands bytes over a moment later.
  void write(const std::string& bytes);
  // Waits until `count` bytes have arrived on the master or `timeout` has passed, and returns
  // what arrived. Nothing is waited for with a zero timeout.
  std::string read(std::size_t count, std::chrono::milliseconds timeout);
  // Hangs up the line, as an unplugged adapter or a stopped peer would.
  void closeMaster() { line_.closeMaster(); }

 private:
  pseudo_terminal::RawPseudoTerminal line_;
};

}  // namespace vardenkol::testing
