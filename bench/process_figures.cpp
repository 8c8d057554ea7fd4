/*
 * Reads memory, descriptor, CPU and wake-up figures from /proc and the allocator, for this process
 * or for others given by pid. The CPU and wake-up figures are running totals, so the cost of a
 * stretch of work is the difference of two readings. Processes and threads may end while they are
 * being listed, so most reads take a missing file as nothing to count.
 */
#include "process_figures.h"

#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bass_bench {

// Goes through the file word by word, so `field` must carry its colon to match; 0 when it is not
// found.
std::size_t status_kilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string name; status >> name;) {
    std::size_t value = 0;
    if (name == field && status >> value) return value;
  }
  return 0;
}

std::size_t heap_bytes() {
  const struct mallinfo2 info = mallinfo2();
  // Large blocks that malloc maps on their own are not in uordblks, so hblkhd adds them.
  return info.uordblks + info.hblkhd;
}

std::size_t open_descriptors() {
  // The count includes the descriptor this listing itself holds open, which cancels out between
  // two calls.
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++count;
  }
  return count;
}

namespace {

// User and system time of a /proc stat file, in seconds.
double cpu_seconds_of(const std::filesystem::path& stat_file) {
  std::string stat;
  std::getline(std::ifstream(stat_file), stat);
  // The thread or process ended before its file was read.
  if (stat.empty()) return 0;
  // Fields after the parenthesised name: state is the 3rd field, utime the 14th.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  // The text now starts at field 3, so eleven reads drop fields 3 to 13 and leave utime and stime
  // next. At 100 ticks a second, 250 and 50 ticks make 3 s.
  for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
  double user = 0;
  double system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

double thread_cpu_seconds(const std::string& name) {
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    // The kernel keeps only 15 characters of a thread's name, so a longer `name` matches nothing;
    // threads that share a name are added up.
    if (comm == name) seconds += cpu_seconds_of(task.path() / "stat");
  }
  return seconds;
}

double process_cpu_seconds(const std::vector<pid_t>& pids) {
  double seconds = 0;
  for (const pid_t pid : pids) {
    const std::string process = pid == 0 ? "self" : std::to_string(pid);
    seconds += cpu_seconds_of(std::filesystem::path("/proc") / process / "stat");
  }
  return seconds;
}

std::vector<ThreadFigures> thread_figures(const std::vector<pid_t>& pids) {
  std::vector<ThreadFigures> threads;
  for (const pid_t pid : pids) {
    const std::filesystem::path tasks =
        std::filesystem::path("/proc") / (pid == 0 ? "self" : std::to_string(pid)) / "task";
    // With an error code, a process that has already ended gives an empty listing instead of an
    // exception.
    std::error_code gone;
    for (const auto& task : std::filesystem::directory_iterator(tasks, gone)) {
      ThreadFigures figures{pid == 0 ? getpid() : pid, std::stoi(task.path().filename()), {}, 0, 0};
      std::getline(std::ifstream(task.path() / "comm"), figures.name);
      std::uint64_t nanoseconds = 0;
      // The first number is the time on a CPU in nanoseconds; a thread that ended since the
      // listing is left out.
      if (!(std::ifstream(task.path() / "schedstat") >> nanoseconds)) continue;
      figures.cpu_seconds = static_cast<double>(nanoseconds) / 1e9;
      std::ifstream status(task.path() / "status");
      for (std::string field; status >> field;) {
        if (field == "voluntary_ctxt_switches:") status >> figures.wakeups;
      }
      threads.push_back(std::move(figures));
    }
  }
  return threads;
}

std::vector<pid_t> processes_with(const std::string& entry) {
  std::vector<pid_t> pids;
  for (const auto& process : std::filesystem::directory_iterator("/proc")) {
    const std::string name = process.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    if (pid == getpid()) continue;
    // Another user's environment cannot be read, and is none of ours.
    std::ifstream environment(process.path() / "environ");
    for (std::string variable; std::getline(environment, variable, '\0');) {
      // Entries end in a NUL and are compared whole, so "A=1" does not match "A=12".
      if (variable == entry) {
        pids.push_back(pid);
        break;
      }
    }
  }
  return pids;
}

}  // namespace bass_bench
