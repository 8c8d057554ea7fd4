#include "pipewire_server.h"

#include <signal.h>

#include <fstream>
#include <stdexcept>

#include "file_bytes.h"
#include "wait_until.h"

namespace test_pulse {

namespace {

const std::vector<std::string> programs{"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse",
                                        "pw-metadata", "pw-cli",   "pactl",       "parec"};

// PipeWire's own null sink, with the positions of PulseServer's channel map.
constexpr const char* sink_arguments = R"({
      factory.name = support.null-audio-sink
      node.name = "speakers"
      media.class = "Audio/Sink"
      audio.rate = 48000
      audio.channels = 8
      audio.position = "FL,FR,FC,LFE,RL,RR,SL,SR"
    })";

// The session manager's seat and Bluetooth watching need logind, which a root without a
// running systemd (a container, a CI image) lacks, and a null sink needs neither. Wireplumber
// 0.4 reads the Lua fragment, 0.5 the profile; each ignores the other's.
constexpr const char* no_seat_lua = "bluez_monitor.enabled = false\n";
constexpr const char* no_seat_profile = R"(wireplumber.profiles = {
  main = {
    support.logind = disabled
    monitor.bluez.seat-monitoring = disabled
    monitor.bluez = disabled
    monitor.bluez-midi = disabled
  }
}
)";

}  // namespace

bool PipeWireServer::installed() {
  for (const auto& program : programs) {
    if (!test_support::InPath(program)) return false;
  }
  return true;
}

// ALSA's default device goes through PipeWire's own plugin, as pipewire-alsa sets it up on a
// desktop; PulseAudio clients reach the server through pipewire-pulse.
PipeWireServer::PipeWireServer()
    : SoundServer(
          "pipewire", "pulse/native",
          {"pipewire", R"(playback_node "-1" capture_node "-1")", PIPEWIRE_ALSA_PLUGIN_DIR}) {
  const std::filesystem::path config = directory() / "config";
  std::filesystem::create_directories(config / "pipewire/pipewire.conf.d");
  std::ofstream(config / "pipewire/pipewire.conf.d/speakers.conf")
      << "context.objects = [\n  { factory = adapter\n    args = " << sink_arguments
      << "\n  }\n]\n";
  // After the stock fragment that turns Bluetooth on, before the one that starts it.
  std::filesystem::create_directories(config / "wireplumber/bluetooth.lua.d");
  std::ofstream(config / "wireplumber/bluetooth.lua.d/60-no-seat.lua") << no_seat_lua;
  std::filesystem::create_directories(config / "wireplumber/wireplumber.conf.d");
  std::ofstream(config / "wireplumber/wireplumber.conf.d/no-seat.conf") << no_seat_profile;
  // Named here too, so that none is left over from another server this process used.
  add_variables({{"PULSE_RUNTIME_PATH", (directory() / "pulse").string()},
                 {"PULSE_STATE_PATH", (directory() / "state").string()},
                 {"PIPEWIRE_RUNTIME_DIR", directory().string()},
                 {"XDG_CONFIG_HOME", config.string()},
                 {"XDG_STATE_HOME", (directory() / "state").string()},
                 {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (directory() / "bus").string()}});
  start();
}

PipeWireServer::~PipeWireServer() {
  stop();
}

void PipeWireServer::launch(const std::vector<std::string>& argv) {
  processes_.push_back(std::make_unique<test_support::ChildProcess>(
      argv, environment(),
      test_support::StandardStreams::loggedTo((directory() / argv[0]).string())));
}

void PipeWireServer::fail(const std::string& what) {
  std::string logs;
  for (const char* program : {"dbus-daemon", "pipewire", "wireplumber", "pipewire-pulse"}) {
    logs += std::string("--- ") + program + "\n" +
            test_support::ReadBytes(directory() / (std::string(program) + ".log"));
  }
  stop();
  throw std::runtime_error(what + "\n" + logs);
}

// Wireplumber names the default sink once its policy runs; before that, new streams stay
// unlinked.
bool PipeWireServer::has_default_sink() {
  const std::filesystem::path output = directory() / "pw-metadata";
  test_support::ChildProcess query({"pw-metadata", "-n", "default", "0", "default.audio.sink"},
                                   environment(),
                                   test_support::StandardStreams::loggedTo(output.string()));
  if (!test_support::WaitUntil([&query] { return !query.running(); })) return false;
  return test_support::ReadBytes(output).find('"' + sink_name + '"') != std::string::npos;
}

void PipeWireServer::remove_sink(const std::string& name) {
  run({"pw-cli", "destroy", name});
}

// Lingering, so that it stays once pw-cli has gone.
void PipeWireServer::make_speakers_again() {
  std::string arguments = sink_arguments;
  arguments.insert(arguments.rfind('}'), "  object.linger = true\n    ");
  run({"pw-cli", "create-node", "adapter", arguments});
}

void PipeWireServer::stop_session_manager() {
  session_manager_->stop(SIGTERM);
  session_manager_.reset();
}

void PipeWireServer::start_session_manager() {
  session_manager_ = std::make_unique<test_support::ChildProcess>(
      std::vector<std::string>{"wireplumber"}, environment(),
      test_support::StandardStreams::loggedTo((directory() / "wireplumber").string()));
}

void PipeWireServer::start() {
  const std::filesystem::path bus = directory() / "bus";
  const std::filesystem::path graph = directory() / "pipewire-0";
  // Sockets a killed server left behind; the bus refuses to bind over its own.
  std::error_code ignored;
  for (const auto& left_behind : {bus, graph, socket()}) {
    std::filesystem::remove(left_behind, ignored);
  }

  launch({"dbus-daemon", "--session", "--nofork", "--nopidfile",
          "--address=unix:path=" + bus.string()});
  if (!test_support::WaitUntil([&bus] { return accepts_clients(bus); }))
    fail("dbus-daemon did not start");
  launch({"pipewire"});
  // pipewire-pulse gives up when pipewire's socket is not there yet.
  if (!test_support::WaitUntil([&graph] { return accepts_clients(graph); }))
    fail("pipewire did not start");
  start_session_manager();
  launch({"pipewire-pulse"});
  if (!test_support::WaitUntil([this] { return accepts_clients(socket()); })) {
    fail("pipewire-pulse did not start");
  }
  if (!test_support::WaitUntil([this] { return has_default_sink(); }, std::chrono::seconds(10),
                               std::chrono::milliseconds(10))) {
    fail("wireplumber chose no sink");
  }
}

void PipeWireServer::stop() {
  // The clients' side first, the bus last.
  if (session_manager_) session_manager_->stop(SIGTERM);
  session_manager_.reset();
  while (!processes_.empty()) {
    processes_.back()->stop(SIGTERM);
    processes_.pop_back();
  }
}

std::vector<pid_t> PipeWireServer::processes() const {
  std::vector<pid_t> pids;
  for (const auto& process : processes_) pids.push_back(process->pid());
  if (session_manager_) pids.push_back(session_manager_->pid());
  return pids;
}

}  // namespace test_pulse
