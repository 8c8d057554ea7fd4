/*
 * Reads each thread's name from Linux procfs and keeps those with the library's prefix.
 */
#include "library_threads.h"

#include <filesystem>
#include <fstream>

namespace bass_test {

std::vector<std::string> library_threads() {
  std::vector<std::string> names;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    // A thread that exits mid-scan leaves the name empty, so the prefix test drops it.
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.starts_with("bass-")) names.push_back(name);
  }
  return names;
}

}  // namespace bass_test
