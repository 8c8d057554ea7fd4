#pragma once

#include <memory>
#include <ostream>

#include "pipewire_server.h"
#include "pulse_server.h"

namespace test_pulse {

// Each private server a test can run on, for tests parameterised over them.
struct SoundServerKind {
  const char* name;
  bool (*installed)();
  std::unique_ptr<SoundServer> (*start)();
};

inline void PrintTo(const SoundServerKind& kind, std::ostream* out) {
  *out << kind.name;
}

template <typename Server>
std::unique_ptr<SoundServer> start_server() {
  return std::make_unique<Server>();
}

inline const SoundServerKind pulseaudio{"PulseAudio", PulseServer::installed,
                                        start_server<PulseServer>};
inline const SoundServerKind pipewire{"PipeWire", PipeWireServer::installed,
                                      start_server<PipeWireServer>};

}  // namespace test_pulse
