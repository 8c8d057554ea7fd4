#pragma once

#include <termios.h>

namespace interface_sim {

// Standard input read key by key without echo while this object lives, when it is a
// terminal; Ctrl-C still interrupts.
class Keyboard {
 public:
  Keyboard();
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  bool isTerminal() const { return terminal_; }

 private:
  bool terminal_ = false;
  termios saved_{};
};

}  // namespace interface_sim
