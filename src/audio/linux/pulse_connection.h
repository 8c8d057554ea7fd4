#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vardenkol {

// A sound server's sink as the server describes it.
struct ServerSink {
  std::string name;
  std::vector<std::string> positions;  // of each channel, as "front-left", "lfe"...
  std::optional<std::uint32_t> card;
};

// A sound card as the server describes it: its profile now, and a 7.1 one it offers.
struct ServerCard {
  std::string name;
  std::string activeProfile;
  std::optional<std::string> sevenOneProfile;
};

// A connection to a PulseAudio server, or to PipeWire's pulse compatibility, on its own main
// loop, asked one question at a time; each wait for an answer is bounded by `patience`.
class PulseConnection {
 public:
  // `server` as the pulse plugin's "server" field takes it; empty for the session's server.
  PulseConnection(const std::string& server, std::chrono::milliseconds patience);
  ~PulseConnection();
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;

  bool ready() const;
  std::string error() const;

  // "pulseaudio 16.1", "PulseAudio (on PipeWire 1.0.5) 15.0.0".
  std::optional<std::string> serverName();
  // The sink `name`, or the server's default sink when empty.
  std::optional<ServerSink> sink(const std::string& name);
  std::optional<ServerCard> card(std::uint32_t index);

 private:
  pa_context_state_t state() const;
  template <typename Done>
  void waitUntil(Done done);
  template <typename Done>
  void run(pa_operation* operation, Done done);

  std::chrono::milliseconds patience_;
  // Null where the process could not make them (no descriptor free, say): libpulse aborts the
  // process on a null one, so no call reaches it then.
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::string unmade_;  // why they could not be made
};

}  // namespace vardenkol
