#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temporary_directory.h"

namespace test_pulse {

// The null sink's channels, in the order of its interleaved frames.
inline constexpr std::array<const char*, 8> sink_channels{
    "front-left", "front-right", "front-center", "lfe",
    "rear-left",  "rear-right",  "side-left",    "side-right"};

// The null sink's name; its monitor is "<name>.monitor".
inline const std::string sink_name = "speakers";

// A private sound server with one 8-channel, 48 kHz null sink, in a runtime directory of its
// own, speaking PulseAudio's protocol. ALSA's "default" device reaches it through the ALSA
// plugin a desktop of that server has, for this process after use_in_this_process() and for
// programs started with environment().
class SoundServer {
 public:
  // Stops the server and removes its directory.
  virtual ~SoundServer() = default;
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // Starts the server (again, after stop()) at the same directory and address, and returns
  // once it accepts clients; throws std::runtime_error with its logs when it does not.
  virtual void start() = 0;
  // Stops the server now, as a sound server that goes away.
  virtual void stop() = 0;
  // The server's running processes, for the benchmarks' CPU figures.
  virtual std::vector<pid_t> processes() const = 0;

  // A stereo null sink beside the 7.1 one, and the default sink chosen by hand, as on a
  // desktop with a second card. Each returns once the server has done it; throws
  // std::runtime_error when it refuses.
  void add_stereo_sink(const std::string& name);
  void set_default_sink(const std::string& name);
  // The 7.1 sink taken away, as a USB card that resets, and made again.
  virtual void remove_sink(const std::string& name) = 0;
  virtual void make_speakers_again() = 0;

  // Variables that make ALSA's default device and PulseAudio clients use this server.
  const test_support::Environment& environment() const { return environment_; }
  // Sets those variables here, until the result goes; call it before this process first
  // uses ALSA.
  test_support::EnvironmentInPlace use_in_this_process() const;

  const std::filesystem::path& directory() const { return directory_.path(); }
  std::string server_address() const { return "unix:" + socket_.string(); }

 protected:
  // The ALSA plugin that ALSA's default device goes through.
  struct AlsaPlugin {
    std::string type;
    std::string options;  // of the default device, in ALSA's configuration syntax
    std::filesystem::path library_directory;  // empty: ALSA's own folder
  };

  // Makes the directory and the ALSA configuration; `socket` is the clients' socket, relative
  // to the directory.
  SoundServer(const std::string& kind, const std::filesystem::path& socket,
              const AlsaPlugin& plugin);

  const std::filesystem::path& socket() const { return socket_; }
  void add_variables(const test_support::Environment& variables);
  // Runs a tool of the server's (pactl, pw-cli) to its end; what it printed.
  std::string run(const std::vector<std::string>& argv) const;

 private:
  test_support::TemporaryDirectory directory_;
  std::filesystem::path socket_;
  test_support::Environment environment_;
};

// The index of the sink's channel of this name in sink_channels.
std::size_t sink_channel_named(const char* name);

// The sink's channel map as PulseAudio tools take it: names joined by commas.
std::string joined_sink_channels();

// True when a client can connect to the unix socket at `path` now; a killed server leaves
// its socket file behind.
bool accepts_clients(const std::filesystem::path& path);

}  // namespace test_pulse
