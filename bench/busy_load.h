#pragma once

#include <sys/types.h>

#include <vector>

namespace sink_bench {

// Processes that do nothing but spin, to keep every core busy; killed when destroyed (and
// when this process dies first).
class BusyLoad {
 public:
  explicit BusyLoad(unsigned processes);
  ~BusyLoad();
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> spinners_;
};

}  // namespace sink_bench
