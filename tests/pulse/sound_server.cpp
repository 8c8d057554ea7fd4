/*
 * Prepares what a private server and its clients share: a directory, a socket path in it,
 * environment variables and an ALSA configuration. The constructor only writes these; derived
 * classes add variables and launch the daemon. Sink changes go through run(), which points pactl
 * at this server by that same environment.
 */
#include "sound_server.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "file_bytes.h"
#include "wait_until.h"

namespace test_pulse {

// The socket path is built from directory_, so directory_ must stay declared before socket_ in the
// class.
SoundServer::SoundServer(const std::string& kind, const std::filesystem::path& socket,
                         const AlsaPlugin& plugin)
    : directory_(kind + "-test"), socket_(directory_.path() / socket) {
  const std::string dir = directory_.path().string();

  // Runtime, state and configuration all live in the directory; nothing is shared with a
  // desktop session's server or with another test's.
  environment_ = {{"XDG_RUNTIME_DIR", dir},
                  {"HOME", dir},
                  {"PULSE_SERVER", server_address()},
                  {"ALSA_CONFIG_PATH", dir + "/asound.conf"}};
  std::ofstream config(directory_.path() / "asound.conf");
  // ALSA looks for a type's library in its own folder unless the type names one.
  if (!plugin.library_directory.empty()) {
    // Type "x" in folder "/p" gives pcm_type.x with "/p/libasound_module_pcm_x.so", then the same
    // for ctl.
    for (const char* kind_of_device : {"pcm", "ctl"}) {
      const std::string library =
          std::string("libasound_module_") + kind_of_device + "_" + plugin.type + ".so";
      config << kind_of_device << "_type." << plugin.type << " { lib \""
             << (plugin.library_directory / library).string() << "\" }\n";
    }
  }
  // The "!" replaces an earlier definition of default instead of merging with it. The options go
  // to the pcm device only.
  config << "pcm.!default { type " << plugin.type << " " << plugin.options << " }\n"
         << "ctl.!default { type " << plugin.type << " }\n";
}

void SoundServer::add_variables(const test_support::Environment& variables) {
  environment_.insert(environment_.end(), variables.begin(), variables.end());
}

// Needs at least two elements in argv, since the error message names both. Runs share one pair of
// output files, so they must not overlap.
std::string SoundServer::run(const std::vector<std::string>& argv) const {
  const std::filesystem::path output = directory() / "tool";
  test_support::ChildProcess tool(argv, environment(),
                                  test_support::StandardStreams::loggedTo(output.string()));
  // The exit status is asked for only once the tool has ended; a tool still running when the wait
  // gives up counts as failed.
  if (!test_support::WaitUntil([&tool] { return !tool.running(); }) || tool.exitStatus() != 0) {
    throw std::runtime_error(argv[0] + " " + argv[1] +
                             " failed: " + test_support::ReadBytes(output.string() + ".log"));
  }
  return test_support::ReadBytes(output);
}

void SoundServer::add_stereo_sink(const std::string& name) {
  run({"pactl", "load-module", "module-null-sink", "sink_name=" + name, "channels=2",
       "channel_map=front-left,front-right"});
}

void SoundServer::set_default_sink(const std::string& name) {
  run({"pactl", "set-default-sink", name});
}

test_support::EnvironmentInPlace SoundServer::use_in_this_process() const {
  return test_support::EnvironmentInPlace(environment_);
}

// Compares text, not pointers: "lfe" gives 3. An unknown name gives 8, one past the last index, so
// check before indexing with it.
std::size_t sink_channel_named(const char* name) {
  const auto found =
      std::find_if(sink_channels.begin(), sink_channels.end(),
                   [name](const char* channel) { return std::string(channel) == name; });
  return static_cast<std::size_t>(found - sink_channels.begin());
}

std::string joined_sink_channels() {
  std::string map;
  for (const char* channel : sink_channels) map += (map.empty() ? "" : ",") + std::string(channel);
  return map;
}

bool accepts_clients(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // A path that exactly fills sun_path is refused too: copy() writes no terminator, so the zeroed
  // array must keep one byte spare.
  if (text.size() >= sizeof(address.sun_path)) return false;
  text.copy(address.sun_path, text.size());
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool connected =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  return connected;
}

}  // namespace test_pulse
