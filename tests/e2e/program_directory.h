#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"
#include "sound_server.h"
#include "temporary_directory.h"

namespace e2e {

// A program directory of its own with the real executable and bass.dll. Removed at the end.
class ProgramDirectory {
 public:
  // Without settings.dat; its name starts with `prefix`.
  explicit ProgramDirectory(const std::string& prefix = "vardenkol-e2e");
  // With a settings.dat naming one generated sound per channel, each `seconds` long.
  explicit ProgramDirectory(double seconds, const std::string& prefix = "vardenkol-e2e");

  const std::filesystem::path& path() const { return directory_.path(); }
  // com1 as a link to a path that does not exist: the port is missing.
  void linkComOneToNothing() const;

 private:
  test_support::TemporaryDirectory directory_;
};

// The program of `directory` started with `environment` added to this process's, its standard
// error written to the file `errors`; returned once its test run plays Kanaal 1, or null when
// that does not come within 20 s.
std::unique_ptr<test_support::ChildProcess> StartedUntilFirstSound(
    const ProgramDirectory& directory, const test_support::Environment& environment,
    const std::string& errors);

// The program started from its directory on a Qt platform without a display (offscreen
// unless told), its sound going to `server`. Ended when destroyed.
class RunningProgram {
 public:
  RunningProgram(const ProgramDirectory& directory, const test_pulse::SoundServer& server,
                 const std::string& platform = "offscreen");
  ~RunningProgram();

  // Whether it still runs, and what it wrote to its standard error.
  bool running() { return process_->running(); }
  std::string errors() const;

 private:
  std::filesystem::path output_;
  std::unique_ptr<test_support::ChildProcess> process_;
};

}  // namespace e2e
