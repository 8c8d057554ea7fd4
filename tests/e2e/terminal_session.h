#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "pseudo_terminal.h"

namespace e2e {

// A command run as from a user's terminal: a pseudo-terminal of the test's own is its
// standard input, output and error, in a session of its own. Keys typed here reach it, and
// what it prints is read here. When destroyed, it is stopped and its whole session killed.
class TerminalSession {
 public:
  TerminalSession(const std::vector<std::string>& argv, const test_support::Environment& extra);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void type(const std::string& keys);
  // Whether `text` has been printed within `timeout`.
  bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
  std::string output();
  // The exit status, once the command has ended within `timeout`.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout);
  pid_t pid() const { return command_.pid(); }

 private:
  interface_sim::PseudoTerminal terminal_;
  std::string output_;
  test_support::ChildProcess command_;
};

// The processes that `parent` has started and that still run.
std::vector<pid_t> ChildrenOf(pid_t parent);
// Whether `pid` runs the executable at `path`.
bool Runs(pid_t pid, const std::string& path);

}  // namespace e2e
