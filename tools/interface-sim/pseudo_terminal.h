#pragma once

#include <string>

#include "raw_pseudo_terminal.h"

namespace interface_sim {

// A pseudo-terminal pair in raw mode. The box speaks on the master, which never blocks; the
// program opens the slave path as its serial port. The box keeps a slave descriptor of its
// own so that the line stays up while no program has it open, and a program may come and go.
// Because of that descriptor the kernel never drops a program's exclusive hold (TIOCEXCL) on
// the slave: whenever the program's side closes, crashed or not, the box lifts it itself, so
// that a new copy can open the line as a normal user, as it could with a real adapter.
// Failures throw std::runtime_error.
class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return line_.slavePath(); }
  int masterFd() const { return line_.master(); }
  // Readable when a descriptor of the slave was closed: poll it beside the master.
  int closeWatchFd() const { return closes_; }

  // Lifts an exclusive hold left by a program whose side has closed since the last call.
  void releaseAfterClose();

  // What the program has sent so far; empty when nothing is waiting.
  std::string readAvailable();
  // Writes what the line takes without waiting, and returns how much that was: with no
  // program reading, a full line drops the rest, as a wire would.
  std::size_t write(const std::string& bytes);

 private:
  pseudo_terminal::RawPseudoTerminal line_;
  int closes_ = -1;
};

}  // namespace interface_sim
