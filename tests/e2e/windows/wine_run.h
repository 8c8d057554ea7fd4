#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "environment.h"

namespace test_windows {

// Making a wine prefix takes about ten seconds, far more on a loaded machine.
inline constexpr auto kWineStartPatience = std::chrono::seconds(120);

// scripts/wine-run with `arguments` (its options, then the program and the program's
// arguments), in `directory` when one is given. Its end is wine-run's: a SIGTERM, whose trap
// stops the prefix's server and removes the prefix before the object goes; a wine-run that
// does not end in time is killed, and its guard then does the same.
class WineRun : public test_support::ChildProcess {
 public:
  WineRun(const std::vector<std::string>& arguments, const test_support::Environment& environment,
          const test_support::StandardStreams& streams,
          const std::filesystem::path& directory = {});
  ~WineRun();
  WineRun(const WineRun&) = delete;
  WineRun& operator=(const WineRun&) = delete;
};

}  // namespace test_windows
