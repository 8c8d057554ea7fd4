#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "environment.h"

namespace test_support {

// Where a started program's standard streams go: paths, opened by the child.
struct StandardStreams {
  std::string input = "/dev/null";
  std::string output = "/dev/null";
  std::string errors;  // empty or the output's path: with the output
  // A descriptor of this process to stand as the child's standard error instead of `errors`.
  int errorsDescriptor = -1;
  // Standard descriptors (0, 1, 2) that the child starts without.
  std::vector<int> closed = {};

  // The output to `path`, the errors beside it in `path`.log.
  static StandardStreams loggedTo(const std::string& path) {
    return {"/dev/null", path, path + ".log"};
  }
};

// A program started by a test; killed when destroyed.
class ChildProcess {
 public:
  // Starts `argv` (looked up in PATH) with `extra` added to this process's environment, in a
  // session of its own when `ownSession` (the first terminal it opens becomes its own).
  ChildProcess(const std::vector<std::string>& argv, const Environment& extra,
               const StandardStreams& streams, bool ownSession = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  bool running();
  // Its exit status once it has ended: the code it returned, or 128 + the signal that ended it.
  std::optional<int> exitStatus();
  // Sends `signal`, waits `patience` for the end, then kills it; returns its exit status.
  int stop(int signal, std::chrono::milliseconds patience = std::chrono::seconds(2));

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// True when `program` is an executable in PATH.
bool InPath(const std::string& program);

}  // namespace test_support
