#include "session_checks.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace vardenkol::check {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnit = "vardenkol-audio-control.service";
constexpr const char* kAutostartEntry = "vardenkol-audio-control.desktop";
// The priority the audio library asks for its output thread.
constexpr int kRealTimePriority = 10;

// The real-time priority a new thread of this user gets, as the library asks for it: its own
// priority, else what RLIMIT_RTPRIO allows; 0 when refused.
int GrantedPriority() {
  int granted = 0;
  std::thread([&] {
    sched_param param{};
    param.sched_priority = kRealTimePriority;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
      granted = param.sched_priority;
      return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return;
    param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kRealTimePriority));
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
      granted = param.sched_priority;
    }
  }).join();
  return granted;
}

fs::path ConfigHome() {
  // A variable that is set but empty counts as unset.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return config;
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

// An enabled unit has a link in a .wants folder of the user's units or the system's.
std::optional<fs::path> EnabledUnit() {
  for (const fs::path& units : {ConfigHome() / "systemd/user", fs::path("/etc/systemd/user")}) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(units, error)) {
      const fs::path link = entry.path() / kUnit;
      // The link itself is tested, not the unit it points to.
      if (entry.path().extension() == ".wants" && fs::exists(fs::symlink_status(link))) {
        return link;
      }
    }
  }
  return std::nullopt;
}

// An autostart entry counts unless it hides itself.
std::optional<fs::path> AutostartEntry() {
  const fs::path entry = ConfigHome() / "autostart" / kAutostartEntry;
  std::ifstream file(entry);
  if (!file) return std::nullopt;
  for (std::string line; std::getline(file, line);) {
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return std::nullopt;
  }
  return entry;
}

}  // namespace

Check RealTimeCheck() {
  const int priority = GrantedPriority();
  if (priority > 0) {
    return Passed("real-time scheduling",
                  "granted to this user (SCHED_FIFO, priority " + std::to_string(priority) + ")");
  }
  return Failed("real-time scheduling", "refused to this user: sounds may stutter under load",
                "sudo usermod -aG audio $USER, give the group a limit in "
                "/etc/security/limits.d/audio.conf ('@audio - rtprio 95'), then log in again");
}

Check StartAtLoginCheck() {
  if (const auto unit = EnabledUnit())
    return Passed("start at login", "user unit enabled: " + unit->string());
  if (const auto entry = AutostartEntry()) {
    return Passed("start at login", "autostart entry: " + entry->string());
  }
  return Failed("start at login", "neither the user unit nor the autostart entry is on",
                std::string("systemctl --user enable ") + kUnit);
}

}  // namespace vardenkol::check
