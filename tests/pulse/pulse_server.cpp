/*
 * Runs pulseaudio as a child process with two modules: the null sink and the protocol on the base
 * class's socket. One argument string describes the sink both at start and when it is loaded
 * again, so it comes back identical. Removing a sink means unloading its module, found through
 * pactl.
 */
#include "pulse_server.h"

#include <signal.h>

#include <sstream>
#include <stdexcept>

#include "file_bytes.h"
#include "wait_until.h"

namespace test_pulse {

bool PulseServer::installed() {
  return test_support::InPath("pulseaudio") && test_support::InPath("parec") &&
         test_support::InPath("pactl");
}

// The variables go in before start(), which hands environment() to the daemon as it launches.
PulseServer::PulseServer() : SoundServer("pulse", "native", {"pulse", "", ""}) {
  const std::string dir = directory().string();
  add_variables({{"PULSE_RUNTIME_PATH", dir}, {"PULSE_STATE_PATH", dir}});
  start();
}

PulseServer::~PulseServer() {
  stop();
}

namespace {

// Spaces separate the arguments: make_speakers_again() splits on them, and remove_sink() needs the
// one after the name.
std::string speakers_arguments() {
  return "sink_name=" + sink_name +
         " channels=8 rate=48000 format=float32le channel_map=" + joined_sink_channels();
}

}  // namespace

void PulseServer::start() {
  const std::string dir = directory().string();
  daemon_ = std::make_unique<test_support::ChildProcess>(
      std::vector<std::string>{
          "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
          "--disable-shm=yes", "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L",
          "module-null-sink " + speakers_arguments(), "-L",
          "module-native-protocol-unix auth-anonymous=1 socket=" + socket().string()},
      environment(), test_support::StandardStreams::loggedTo(dir + "/daemon"));
  // The log is read into the message before the directory can go with a failed constructor.
  if (!test_support::WaitUntil([this] { return accepts_clients(socket()); })) {
    const std::string log = test_support::ReadBytes(directory() / "daemon.log");
    daemon_.reset();
    throw std::runtime_error("pulseaudio did not start:\n" + log);
  }
}

void PulseServer::stop() {
  if (daemon_) daemon_->stop(SIGTERM);
}

// The null sink's module, found by the name it was given.
void PulseServer::remove_sink(const std::string& name) {
  std::istringstream modules(run({"pactl", "list", "short", "modules"}));
  for (std::string line; std::getline(modules, line);) {
    // The trailing space ends the name, so "speakers" does not match a sink called "speakers2".
    if (line.find("module-null-sink") == std::string::npos ||
        line.find("sink_name=" + name + " ") == std::string::npos) {
      continue;
    }
    // The module's index is the text before the line's first tab.
    run({"pactl", "unload-module", line.substr(0, line.find('\t'))});
    return;
  }
  throw std::runtime_error("no sink " + name);
}

void PulseServer::make_speakers_again() {
  std::vector<std::string> argv{"pactl", "load-module", "module-null-sink"};
  std::istringstream arguments(speakers_arguments());
  for (std::string argument; arguments >> argument;) argv.push_back(argument);
  run(argv);
}

std::vector<pid_t> PulseServer::processes() const {
  if (!daemon_) return {};
  return {daemon_->pid()};
}

}  // namespace test_pulse
