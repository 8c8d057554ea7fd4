#include "process_state.h"

#include <fstream>

#include "wait_until.h"

namespace test_support {
namespace {

namespace fs = std::filesystem;

// The times the task has given up the processor of its own accord: each is a call that slept.
std::optional<long> VoluntarySwitches(const fs::path& task) {
  std::ifstream status(task / "status");
  const std::string key = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  }
  return std::nullopt;
}

// The /proc directory of a process.
fs::path TaskDirectory(pid_t pid) {
  return fs::path("/proc") / std::to_string(pid);
}

// The task's state letter (R running, S asleep, T stopped...), from "pid (comm) state ...";
// the name may hold spaces and parentheses, so the state follows the last ')'.
std::optional<char> TaskState(const fs::path& task) {
  std::string stat;
  std::getline(std::ifstream(task / "stat"), stat);
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos || end + 2 >= stat.size()) return std::nullopt;
  return stat[end + 2];
}

}  // namespace

std::optional<fs::path> ThreadNamed(pid_t pid, const std::string& name) {
  std::error_code error;
  for (const auto& task : fs::directory_iterator(TaskDirectory(pid) / "task", error)) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm == name) return task.path();
  }
  return std::nullopt;
}

bool Stopped(pid_t pid) {
  std::error_code error;
  bool any = false;
  for (const auto& task : fs::directory_iterator(TaskDirectory(pid) / "task", error)) {
    if (TaskState(task.path()) != 'T') return false;
    any = true;
  }
  return any;
}

bool WaitUntilHeldUp(const fs::path& task, std::chrono::milliseconds longestOwnWait,
                     std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const std::optional<long> atStart = VoluntarySwitches(task);
  Clock::time_point asleepSince = Clock::now();
  return atStart && WaitUntil(
                        [&] {
                          const std::optional<long> now = VoluntarySwitches(task);
                          if (!now || TaskState(task) != 'S') {
                            asleepSince = Clock::now();
                            return false;
                          }
                          return *now > *atStart || Clock::now() - asleepSince > longestOwnWait;
                        },
                        patience);
}

std::vector<pid_t> ProcessesStartedWith(const std::string& entry) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc", error)) {
    const std::string name = task.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // Another user's, or gone meanwhile: it does not open.
    std::ifstream environment(task.path() / "environ");
    for (std::string variable; std::getline(environment, variable, '\0');) {
      if (variable.starts_with(entry)) {
        found.push_back(static_cast<pid_t>(std::stol(name)));
        break;
      }
    }
  }
  return found;
}

std::string CommandLines(const std::vector<pid_t>& processes) {
  std::string lines;
  for (const pid_t pid : processes) {
    std::ifstream file(TaskDirectory(pid) / "cmdline");
    std::string line = std::to_string(pid);
    for (std::string word; std::getline(file, word, '\0');) line += " " + word;
    lines += line + "\n";
  }
  return lines;
}

}  // namespace test_support
