#include "sound_server.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace test_pulse {

SoundServer::SoundServer(const std::string& kind, const std::filesystem::path& socket)
    : directory_(kind + "-test"), socket_(directory_.path() / socket) {
  const std::string dir = directory_.path().string();

  // Runtime, state and configuration all live in the directory; nothing is shared with a
  // desktop session's server or with another test's.
  environment_ = {{"XDG_RUNTIME_DIR", dir},
                  {"HOME", dir},
                  {"PULSE_SERVER", server_address()},
                  {"ALSA_CONFIG_PATH", dir + "/asound.conf"}};
  std::ofstream(directory_.path() / "asound.conf")
      << "pcm.!default { type pulse server \"" << server_address() << "\" }\n"
      << "ctl.!default { type pulse server \"" << server_address() << "\" }\n";
}

void SoundServer::add_variables(const test_support::Environment& variables) {
  environment_.insert(environment_.end(), variables.begin(), variables.end());
}

void SoundServer::use_in_this_process() const {
  for (const auto& [name, value] : environment_) setenv(name.c_str(), value.c_str(), 1);
}

std::string joined_sink_channels() {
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

bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace test_pulse
