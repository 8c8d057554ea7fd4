/*
 * Starts a program with its streams redirected by file actions, which the child carries out in the
 * order they are added, and later collects its exit status. A child can be waited for successfully
 * only once, so exitStatus keeps the result in status_; running and stop build on it instead of
 * waiting on their own, except after the final SIGKILL.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "wait_until.h"

namespace test_support {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& extra,
                           const StandardStreams& streams, bool ownSession) {
  // The pointers in envp lead into these strings, so the vector must stay alive and unchanged
  // until the spawn has returned.
  std::vector<std::string> entries = EnvironmentWith(extra);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The input first: in a session of its own, a terminal opened there becomes the child's.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, streams.input.c_str(), O_RDWR, 0);
  // One path for both means one open file: the input was opened for reading and writing, so its
  // duplicate can serve as output.
  if (streams.output == streams.input) {
    posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, streams.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  if (streams.errorsDescriptor >= 0) {
    // Standard error comes after standard output, since it may be a duplicate of it.
    posix_spawn_file_actions_adddup2(&actions, streams.errorsDescriptor, STDERR_FILENO);
  } else if (streams.errors.empty() || streams.errors == streams.output) {
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, streams.errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  // Closing comes last, as the duplications above need their source descriptors open.
  for (const int descriptor : streams.closed) {
    posix_spawn_file_actions_addclose(&actions, descriptor);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // The error number is the return value here, not errno.
  const int error = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    pid_ = -1;
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ >= 0) stop(SIGKILL);
}

bool ChildProcess::running() {
  return pid_ >= 0 && !exitStatus();
}

std::optional<int> ChildProcess::exitStatus() {
  if (!status_ && pid_ >= 0) {
    int status = 0;
    // WNOHANG makes this return 0 while the child still runs, which leaves status_ empty and the
    // question open for the next call.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // A return code of 3 stays 3; an end by SIGKILL, signal 9, becomes 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }
  return status_;
}

int ChildProcess::stop(int signal, std::chrono::milliseconds patience) {
  if (running()) {
    ::kill(pid_, signal);
    // Each poll goes through running(), which also reaps the child, so a child that ends in time
    // has its status stored when the wait succeeds.
    if (!WaitUntil([this] { return !running(); }, patience, std::chrono::milliseconds(5))) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = 128 + SIGKILL;
    }
  }
  // A child that had already ended gets no signal, and its stored status is returned.
  return *status_;
}

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream directories(path != nullptr ? path : "");
  for (std::string directory; std::getline(directories, directory, ':');) {
    // An unset PATH yields no directories and so false. An empty entry between two colons leaves a
    // relative path, which is looked up in the current directory.
    if (::access((std::filesystem::path(directory) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace test_support
