#pragma once

#include <string>

#include "raw_pseudo_terminal.h"

namespace interface_sim {

// A pseudo-terminal pair in raw mode. The box speaks on the master, which never blocks; the
// program opens the slave path as its serial port. The box keeps a slave descriptor of its
// own so that the line stays up while no program has it open, and a program may come and go.
// Failures throw std::runtime_error.
class PseudoTerminal {
 public:
  PseudoTerminal();

  const std::string& slavePath() const { return line_.slavePath(); }
  int masterFd() const { return line_.master(); }

  // What the program has sent so far; empty when nothing is waiting.
  std::string readAvailable();
  // Writes what the line takes without waiting, and returns how much that was: with no
  // program reading, a full line drops the rest, as a wire would.
  std::size_t write(const std::string& bytes);

 private:
  pseudo_terminal::RawPseudoTerminal line_;
};

}  // namespace interface_sim
