/*
 * Runs a command on a pseudo-terminal so that a test can type to it and wait for its text or its
 * end. Both waits keep draining the terminal into output_, which only grows, so text read during
 * one wait is still found by a later one. The free functions ask /proc for a process's children
 * and its executable.
 */
#include "terminal_session.h"

#include <poll.h>
#include <signal.h>

#include <filesystem>
#include <fstream>

#include "wait_until.h"

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// terminal_ is declared before command_, so the slave paths exist when the child is built.
TerminalSession::TerminalSession(const std::vector<std::string>& argv,
                                 const test_support::Environment& extra)
    : command_(argv, extra, {terminal_.slavePath(), terminal_.slavePath(), terminal_.slavePath()},
               /*ownSession=*/true) {}

TerminalSession::~TerminalSession() {
  if (!waitForExit(0ms)) {
    ::kill(command_.pid(), SIGTERM);
    waitForExit(5s);
  }
  // Whatever it left running in its session goes too.
  ::kill(-command_.pid(), SIGKILL);
}

void TerminalSession::type(const std::string& keys) {
  terminal_.write(keys);
}

std::string TerminalSession::output() {
  output_ += terminal_.readAvailable();
  return output_;
}

bool TerminalSession::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // Text printed before the call counts too. Looking comes before checking the time, so even a
  // zero timeout gets one look.
  while (output().find(text) == std::string::npos) {
    // Rounded up: 0.4 ms left would otherwise truncate to 0 and give up early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pollfd master{terminal_.masterFd(), POLLIN, 0};
    ::poll(&master, 1, static_cast<int>(std::min(left, 100ms).count()));
  }
  return true;
}

std::optional<int> TerminalSession::waitForExit(std::chrono::milliseconds timeout) {
  // Read meanwhile: a full terminal would hold the command up.
  const bool ended = test_support::WaitUntil(
      [this] {
        output();
        return !command_.running();
      },
      timeout, 20ms);
  return ended ? command_.exitStatus() : std::nullopt;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
  const std::string id = std::to_string(parent);
  std::ifstream list("/proc/" + id + "/task/" + id + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

bool Runs(pid_t pid, const std::string& path) {
  std::error_code error;
  const auto executable =
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  // The link holds the resolved path, so a `path` that goes through a symlink does not match.
  return !error && executable == std::filesystem::path(path);
}

}  // namespace e2e
