/*
 * Switches a terminal on standard input to single keys without echo, and restores the saved
 * settings at the end; input that is no terminal is left alone.
 */
#include "keyboard.h"

#include <unistd.h>

namespace interface_sim {

Keyboard::Keyboard() {
  terminal_ = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0;
  if (!terminal_) return;
  termios keys = saved_;
  // ISIG stays set, which is what lets Ctrl-C still raise its signal.
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &keys);
}

Keyboard::~Keyboard() {
  if (terminal_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

}  // namespace interface_sim
