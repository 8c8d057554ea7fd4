#pragma once

#include <string>

namespace interface_sim {

// A pseudo-terminal pair in raw mode. The box speaks on the master; the program opens the
// slave path as its serial port. The box keeps a slave descriptor of its own so that the
// line stays up while no program has it open, and a program may come and go.
// Failures throw std::runtime_error.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  int masterFd() const { return master_; }

  // What the program has sent so far; empty when nothing is waiting.
  std::string readAvailable();
  // Writes what the line takes without waiting, and returns how much that was: with no
  // program reading, a full line drops the rest, as a wire would.
  std::size_t write(const std::string& bytes);

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace interface_sim
