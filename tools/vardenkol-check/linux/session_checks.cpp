/*
 * Judges what the user's login session provides: real-time priority for threads, and one way of
 * starting the program at login. Each half first gathers facts (FindRealTimeFacts, FindStartFiles)
 * and then turns them into a Check with a fix. Priority is tried out on a real thread, while the
 * limits files and the group database serve to explain a refusal. For the start at login, the
 * links and entries in the configuration folders decide the result; the installed files passed in
 * merely supply names for the fix.
 */
#include "session_checks.h"

#include <grp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "bass.h"
#include "link/linux/port_refusal.h"
#include "shell_words.h"

namespace vardenkol::check {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUnit = "vardenkol-audio-control.service";
constexpr const char* kAutostartEntry = "vardenkol-audio-control.desktop";
// Written by RealTimeCheck's fix and read back by FindRealTimeFacts on the next run. It therefore
// needs the four fields parsed there, and its file needs the .conf ending that LimitsFiles looks
// for.
constexpr const char* kAudioLimit = "@audio - rtprio 95";
constexpr const char* kAudioLimitFile = "/etc/security/limits.d/95-audio.conf";

// The real-time priority a new thread of this user gets, as the library asks for it: its own
// priority, else what RLIMIT_RTPRIO allows; 0 when refused.
int GrantedPriority() {
  int granted = 0;
  // The attempt runs on a thread of its own so that the caller's scheduling stays as it was.
  // join() comes before `granted` is read, so the captured reference needs no lock.
  std::thread([&] {
    sched_param param{};
    param.sched_priority = BASS_REAL_TIME_PRIORITY;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
      granted = param.sched_priority;
      return;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return;
    // The smaller value is taken as rlim_t before the cast: an unlimited RLIMIT_RTPRIO is a huge
    // number that would not fit an int.
    param.sched_priority =
        static_cast<int>(std::min<rlim_t>(limit.rlim_cur, BASS_REAL_TIME_PRIORITY));
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) {
      granted = param.sched_priority;
    }
  }).join();
  return granted;
}

std::vector<fs::path> LimitsFiles() {
  std::vector<fs::path> files = {"/etc/security/limits.conf"};
  for (const fs::path& entry : FolderEntries("/etc/security/limits.d")) {
    if (entry.extension() == ".conf") files.push_back(entry);
  }
  // limits.conf stays in front and the folder's files follow by name, as FolderEntries need not
  // return them sorted. The order decides which line FindRealTimeFacts reports, because it keeps
  // the first that covers the user.
  std::sort(files.begin() + 1, files.end());
  return files;
}

fs::path ConfigHome() {
  // A variable that is set but empty counts as unset, so the result falls back to .config under
  // HOME.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0') {
    return config;
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config";
}

// An enabled unit has a link in a .wants folder of the user's units or the system's.
std::optional<fs::path> EnabledUnit() {
  for (const fs::path& units : {ConfigHome() / "systemd/user", fs::path("/etc/systemd/user")}) {
    for (const fs::path& entry : FolderEntries(units)) {
      const fs::path link = entry / kUnit;
      std::error_code error;
      // symlink_status looks at the link itself, so a link whose target is gone still counts as
      // enabled. The user's own folder is searched first and its link is the one reported when
      // both have one.
      if (entry.extension() == ".wants" && fs::exists(fs::symlink_status(link, error))) {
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
    // Whole lines are compared, so a spelling such as "Hidden = true" does not switch the entry
    // off here.
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return std::nullopt;
  }
  return entry;
}

}  // namespace

RealTimeFacts FindRealTimeFacts() {
  RealTimeFacts facts;
  facts.user = UserName(getuid());
  facts.granted = GrantedPriority();
  // A group name that the system does not know counts as not joined, which lets limits lines for
  // absent groups pass by.
  const auto inGroup = [&](const std::string& name) {
    const group* entry = getgrnam(name.c_str());
    return entry != nullptr && InGroupDatabase(facts.user, entry->gr_gid);
  };
  facts.inAudioGroup = inGroup("audio");
  for (const fs::path& file : LimitsFiles()) {
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string domain, type, item, value;
      // Lines with fewer than four words and comment lines set nothing. "@audio - rtprio 95"
      // splits into domain "@audio", type "-", item "rtprio" and value "95".
      if (!(words >> domain >> type >> item >> value) || domain.starts_with("#")) continue;
      // Hard limits are passed over because the grant depends on the soft one, which
      // GrantedPriority reads as rlim_cur; "-" sets both.
      if (item != "rtprio" || type == "hard" || value == "0") continue;
      // This notes that the group has a limit even when the user is not in it, so that the fix
      // asks for the membership alone. userLimit below needs the line to apply to this user.
      if (domain == "@audio") facts.audioGroupLimit = true;
      const bool covers = domain == "*" || domain == facts.user ||
                          (domain.starts_with("@") && inGroup(domain.substr(1)));
      if (covers && !facts.userLimit) facts.userLimit = file.string() + ": " + line;
    }
  }
  return facts;
}

Check RealTimeCheck(const RealTimeFacts& facts) {
  const std::string subject = "real-time scheduling";
  if (facts.granted > 0) {
    return Passed(subject, "granted to this user (SCHED_FIFO, priority " +
                               std::to_string(facts.granted) + ")");
  }
  if (facts.userLimit) {
    return Failed(subject,
                  "refused to this session, though " + *facts.userLimit + " gives it to " +
                      facts.user + ": limits and groups take effect at login",
                  "log out and log in again (or restart the PC)");
  }
  // With facts from FindRealTimeFacts at least one command is added here: a member of audio with
  // an @audio line would have userLimit set and have returned above.
  std::vector<std::string> commands;
  if (!facts.audioGroupLimit) commands.push_back(WriteAsRoot(kAudioLimit, kAudioLimitFile));
  if (!facts.inAudioGroup) commands.push_back(AsRoot("usermod -aG audio " + facts.user));
  return Failed(subject, "refused to " + facts.user + ": sounds may stutter under load",
                std::string(facts.inAudioGroup ? "" : "put " + facts.user + " in group audio, ") +
                    (facts.audioGroupLimit ? "" : "give the group a real-time limit, ") +
                    "then log in again",
                commands);
}

StartFiles FindStartFiles(const fs::path& checkDirectory) {
  StartFiles found;
  // <prefix>/lib/vardenkol-audio-control, or <prefix>/lib/<arch>/vardenkol-audio-control.
  for (const fs::path& prefix : {checkDirectory / "../..", checkDirectory / "../../.."}) {
    std::error_code error;
    // The path ends up in a command the user copies, so the ".." parts and links are resolved
    // first.
    const fs::path unit = fs::weakly_canonical(prefix / "lib/systemd/user" / kUnit, error);
    if (!found.unit && fs::is_regular_file(unit, error)) found.unit = unit;
    const fs::path entry = fs::weakly_canonical(
        prefix / "share/vardenkol-audio-control/autostart" / kAutostartEntry, error);
    if (!found.autostartEntry && fs::is_regular_file(entry, error)) found.autostartEntry = entry;
  }
  return found;
}

Check StartAtLoginCheck(const StartFiles& installed) {
  const std::string subject = "start at login";
  const auto unit = EnabledUnit();
  const auto entry = AutostartEntry();
  // Both being on has to be tested before either alone, or the first single pass would hide the
  // double start.
  if (unit && entry) {
    return Failed(subject,
                  "both the user unit (" + unit->string() + ") and the autostart entry (" +
                      entry->string() + ") are on: the second copy finds COM1 taken",
                  "keep the unit and remove the autostart entry",
                  {"rm " + ShellWord(entry->string())});
  }
  if (unit) return Passed(subject, "user unit enabled: " + unit->string());
  if (entry) return Passed(subject, "autostart entry: " + entry->string());
  if (!installed.unit) {
    return Failed(subject, "neither the user unit nor the autostart entry is on",
                  "install the program (cmake --install) and run the vardenkol-check installed "
                  "beside it, which names the unit to turn on");
  }
  std::string fix = "turn the user unit on";
  if (installed.autostartEntry) {
    fix += " (on a desktop without systemd sessions, copy " + installed.autostartEntry->string() +
           " to " + (ConfigHome() / "autostart/").string() + " instead)";
  }
  // The unit is given by its full path, which systemctl enable accepts as well as a name, so an
  // installation prefix outside systemd's search folders works too.
  return Failed(subject, "neither the user unit nor the autostart entry is on", fix,
                {"systemctl --user enable " + ShellWord(installed.unit->string())});
}

}  // namespace vardenkol::check
