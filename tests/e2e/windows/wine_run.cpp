#include "wine_run.h"

#include <signal.h>

#include <chrono>

namespace test_windows {

namespace {

// Stopping the prefix's wineserver and removing the prefix take a few seconds, far more on a
// loaded machine.
constexpr auto kStopPatience = std::chrono::seconds(60);

std::vector<std::string> Command(const std::vector<std::string>& arguments,
                                 const std::filesystem::path& directory) {
  std::vector<std::string> command;
  if (!directory.empty()) command = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", directory};
  command.push_back(VARDENKOL_WINE_RUN);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

}  // namespace

WineRun::WineRun(const std::vector<std::string>& arguments,
                 const test_support::Environment& environment,
                 const test_support::StandardStreams& streams,
                 const std::filesystem::path& directory)
    : ChildProcess(Command(arguments, directory), environment, streams) {}

WineRun::~WineRun() {
  stop(SIGTERM, kStopPatience);
}

}  // namespace test_windows
