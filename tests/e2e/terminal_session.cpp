#include "terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace e2e {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TerminalSession::TerminalSession(const std::vector<std::string>& argv,
                                 const test_pulse::Environment& extra) {
  // Everything the child needs is made before the fork: after it, only plain system calls.
  std::vector<std::string> environment = test_pulse::environment_with(extra);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string line = terminal_.slavePath();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setsid();
    const int fd = ::open(line.c_str(), O_RDWR);
    if (fd < 0) ::_exit(127);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(fd, stream);
    ::close(fd);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
}

TerminalSession::~TerminalSession() {
  if (!waitForExit(0ms)) {
    ::kill(pid_, SIGTERM);
    waitForExit(5s);
  }
  // Whatever it left running in its session goes too.
  ::kill(-pid_, SIGKILL);
  if (!status_) ::waitpid(pid_, nullptr, 0);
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
  while (output().find(text) == std::string::npos) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left <= 0ms) return false;
    pollfd master{terminal_.masterFd(), POLLIN, 0};
    ::poll(&master, 1, static_cast<int>(std::min(left, 100ms).count()));
  }
  return true;
}

std::optional<int> TerminalSession::waitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (!status_) {
    output();  // a full terminal would hold the command up
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else if (Clock::now() >= deadline) {
      return std::nullopt;
    } else {
      std::this_thread::sleep_for(20ms);
    }
  }
  return status_;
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
  return !error && executable == std::filesystem::path(path);
}

}  // namespace e2e
