#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "child_process.h"
#include "sound_server.h"
#include "temporary_directory.h"

namespace test_windows {

// Wine itself cannot run here (scripts/wine-run's verdict): the one reason to skip.
class WineCannotRun : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The Windows build's wasapi_player under wine, in a wine prefix of its own (scripts/wine-run)
// whose sound goes to `server` through wine's PulseAudio driver. Asked a line at a time.
class WindowsPlayer {
 public:
  // Returns once the player is ready; throws WineCannotRun, or std::runtime_error with wine's
  // log when the player does not start.
  explicit WindowsPlayer(const test_pulse::SoundServer& server);
  ~WindowsPlayer();
  WindowsPlayer(const WindowsPlayer&) = delete;
  WindowsPlayer& operator=(const WindowsPlayer&) = delete;

  // Sends one command and returns the player's answer; throws when none comes in time.
  std::string ask(const std::string& command,
                  std::chrono::milliseconds patience = std::chrono::seconds(20));
  // A Linux path as the player opens it.
  static std::string windows_path(const std::filesystem::path& path);

 private:
  std::string read_line(std::chrono::milliseconds patience);
  std::string log() const;

  test_support::TemporaryDirectory dir_;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
  std::unique_ptr<test_support::ChildProcess> wine_;
};

}  // namespace test_windows
