#include "bass/output_real_time.h"

#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bass {

// The output's thread, found by its name among this process's threads, under a real-time
// policy.
bool output_thread_real_time() {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name != "bass-output") continue;
    const int policy = sched_getscheduler(std::stoi(task.path().filename().string()));
    if (policy == SCHED_FIFO || policy == SCHED_RR) return true;
  }
  return false;
}

}  // namespace bass
