#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vardenkol {

// Where ALSA's "default" device, which bass.dll opens, really leads, and the speakers there.
// Through ALSA's pulse or pipewire plugin that is a sound server's sink, which is asked for
// its channels: the plugin itself opens any count the library asks for.
struct DefaultOutput {
  enum class Kind { SoundServer, Device };
  Kind kind = Kind::Device;
  std::string route;  // in words: "ALSA's default is the pulse plugin (server unix:...)"
  bool reached = false;
  std::string error;                   // why it was not reached
  std::string server;                  // the server's name and version
  std::string name;                    // the sink, or ALSA's device
  std::vector<std::string> positions;  // of each channel, as "front-left", "lfe"...
  std::optional<std::uint32_t> card;   // the server's card of the sink
  std::string serverAddress;           // as the plugin names it; empty for the session's
};

// Looks it up now, waiting at most `patience` for a server. A device that is no server is
// opened to read its speakers only when `openDevice` (it may be held by the library itself).
DefaultOutput FindDefaultOutput(std::chrono::milliseconds patience, bool openDevice);

// Eight channels, each speaker of 7.1 once.
bool IsSevenOne(const std::vector<std::string>& positions);
// "front-left,front-right,...".
std::string JoinedPositions(const std::vector<std::string>& positions);

}  // namespace vardenkol
