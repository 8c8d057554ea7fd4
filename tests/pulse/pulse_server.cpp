#include "pulse_server.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_pulse {

namespace {

using namespace std::chrono_literals;

constexpr auto start_patience = 10s;
const std::string sink_name = "speakers";

std::string joined_channel_map() {
  std::string map;
  for (const char* channel : sink_channels) map += (map.empty() ? "" : ",") + std::string(channel);
  return map;
}

std::string contents_of(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

template <typename Condition>
bool wait_for(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + start_patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// True when a client can connect to the unix socket at `path` now.
bool accepts_clients(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  if (text.size() >= sizeof(address.sun_path)) return false;
  text.copy(address.sun_path, text.size());
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool connected =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  return connected;
}

}  // namespace

bool PulseServer::installed() {
  return in_path("pulseaudio") && in_path("parec");
}

PulseServer::PulseServer() {
  std::string name = (std::filesystem::temp_directory_path() / "pulse-test-XXXXXX").string();
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("cannot make a directory");
  directory_ = name;
  const std::string dir = directory_.string();

  // The daemon takes its runtime, state and cookie paths from these; nothing is shared with
  // a desktop session's server.
  environment_ = {{"PULSE_RUNTIME_PATH", dir},        {"PULSE_STATE_PATH", dir},
                  {"XDG_RUNTIME_DIR", dir},           {"HOME", dir},
                  {"PULSE_SERVER", server_address()}, {"ALSA_CONFIG_PATH", dir + "/asound.conf"}};
  std::ofstream(directory_ / "asound.conf")
      << "pcm.!default { type pulse server \"" << server_address() << "\" }\n"
      << "ctl.!default { type pulse server \"" << server_address() << "\" }\n";

  try {
    start();
  } catch (...) {
    std::filesystem::remove_all(directory_);
    throw;
  }
}

void PulseServer::start() {
  const std::string dir = directory_.string();
  // A daemon that was killed leaves its socket behind; the new one must not be taken for it.
  std::filesystem::remove(directory_ / "native");
  daemon_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{
          "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
          "--disable-shm=yes", "--realtime=no", "--high-priority=no", "--log-target=stderr", "-L",
          "module-null-sink sink_name=" + sink_name +
              " channels=8 rate=48000 format=float32le channel_map=" + joined_channel_map(),
          "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + dir + "/native"},
      environment_, dir + "/daemon");
  if (!wait_for([this] { return accepts_clients(directory_ / "native"); })) {
    const std::string log = contents_of(directory_ / "daemon.log");
    daemon_.reset();
    throw std::runtime_error("pulseaudio did not start:\n" + log);
  }
}

PulseServer::~PulseServer() {
  stop();
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

std::string PulseServer::server_address() const {
  return "unix:" + (directory_ / "native").string();
}

void PulseServer::use_in_this_process() const {
  for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
}

void PulseServer::stop() {
  if (daemon_) daemon_->stop(SIGTERM);
}

MonitorRecording::MonitorRecording(const PulseServer& server)
    : path_(server.directory() / "monitor.raw") {
  parec_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{"parec", "--server=" + server.server_address(),
                               "--device=" + sink_name + ".monitor", "--raw", "--format=float32le",
                               "--rate=48000", "--channels=8",
                               "--channel-map=" + joined_channel_map(), "--latency-msec=10"},
      server.environment(), path_.string());
  const auto has_frames = [this] {
    std::error_code missing;
    const auto size = std::filesystem::file_size(path_, missing);
    return !missing && size > 0;
  };
  if (!wait_for(has_frames)) {
    throw std::runtime_error("parec recorded nothing:\n" + contents_of(path_.string() + ".log"));
  }
}

MonitorRecording::~MonitorRecording() {
  parec_.reset();
}

std::vector<float> MonitorRecording::stop() {
  parec_->stop(SIGINT);
  std::ifstream file(path_, std::ios::binary);
  std::vector<float> frames(std::filesystem::file_size(path_) / sizeof(float));
  file.read(reinterpret_cast<char*>(frames.data()),
            static_cast<std::streamsize>(frames.size() * sizeof(float)));
  frames.resize(frames.size() / sink_channels.size() * sink_channels.size());
  return frames;
}

std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel) {
  std::vector<float> samples;
  for (std::size_t i = channel; i < frames.size(); i += sink_channels.size()) {
    samples.push_back(frames[i]);
  }
  return samples;
}

}  // namespace test_pulse
