#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pseudo_terminal {

// Throws std::runtime_error with `what` and the text of errno.
[[noreturn]] void Fail(const std::string& what);

// A pseudo-terminal pair with both sides in raw mode, holding the master and one slave
// descriptor. The slave is made raw before anyone else opens it: a cooked slave would echo and
// edit bytes that arrive before the program opens it. Failures throw std::runtime_error.
class RawPseudoTerminal {
 public:
  // `masterFlags` are added to the master's O_RDWR | O_NOCTTY (O_NONBLOCK, say).
  explicit RawPseudoTerminal(int masterFlags = 0);
  ~RawPseudoTerminal();
  RawPseudoTerminal(const RawPseudoTerminal&) = delete;
  RawPseudoTerminal& operator=(const RawPseudoTerminal&) = delete;

  int master() const { return master_; }
  // Held open, so that the line stays up while no program has the slave path open.
  int slave() const { return slave_; }
  const std::string& slavePath() const { return slavePath_; }

  // Writes `bytes` to the master and returns how many it took: all of them on a blocking
  // master, what fits without waiting on a non-blocking one.
  std::size_t writeMaster(std::string_view bytes);

  // Hangs up the line, as an unplugged adapter or a stopped peer would.
  void closeMaster();

 private:
  void closeSlave();

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace pseudo_terminal
