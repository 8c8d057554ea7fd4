#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace test_pulse {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A program run by the fixture, its output sent to a file; killed when destroyed.
class ChildProcess {
 public:
  // Starts `argv` (looked up in PATH) with `extra` added to this process's environment.
  ChildProcess(const std::vector<std::string>& argv, const Environment& extra,
               const std::string& output_path);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running();
  // Sends `signal`, then waits for the end (killing it after two seconds).
  void stop(int signal);

 private:
  pid_t pid_ = -1;
};

// This process's environment with `extra` added, as NAME=value entries.
std::vector<std::string> environment_with(const Environment& extra);

// True when `program` is an executable in PATH.
bool in_path(const std::string& program);

}  // namespace test_pulse
