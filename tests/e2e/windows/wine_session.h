#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "environment.h"
#include "temporary_directory.h"
#include "wine_run.h"

namespace test_windows {

// Wine itself cannot run here (scripts/wine-run's verdict): the one reason to skip.
class WineCannotRun : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A Windows program of the tests under wine, in a wine prefix of its own (scripts/wine-run
// with `wine_run_options`), asked a line at a time: it says "ready" when it starts and
// ends at "quit". The prefix lives as long as the program, so one session serves a suite.
class WineSession {
 public:
  // Returns once the program is ready; throws WineCannotRun, or std::runtime_error with
  // wine's log when the program does not start.
  WineSession(const std::string& program, const std::vector<std::string>& wine_run_options,
              const test_support::Environment& environment);
  ~WineSession();
  WineSession(const WineSession&) = delete;
  WineSession& operator=(const WineSession&) = delete;

  // Sends one command and returns the program's answer; throws when none comes in time.
  std::string ask(const std::string& command,
                  std::chrono::milliseconds patience = std::chrono::seconds(20));
  // A Linux path as a Windows program opens it.
  static std::string windows_path(const std::filesystem::path& path);

 private:
  std::string read_line(std::chrono::milliseconds patience);
  std::string log() const;

  test_support::TemporaryDirectory dir_;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::unique_ptr<WineRun> wine_;
};

// A Linux path as a Windows program's own texts write it, with backslashes.
std::string backslashed_path(const std::filesystem::path& path);
// A UTF-8 text in the ANSI code page that wine gives a prefix (1252), for the characters up to
// U+00FF that the tests use: as settings.dat holds a path.
std::string in_ansi_code_page(const std::string& utf8);

}  // namespace test_windows
