#pragma once

#include <chrono>

#include "bass/default_output.h"
#include "bass/output.h"

namespace bass {

// How much of each file a shipped stream decodes when it is created.
inline constexpr std::chrono::milliseconds default_stream_head = std::chrono::seconds(2);

// What BASS_Init builds a device from. Each device keeps the setup it was initialised with.
struct Setup {
  // Opens the output device.
  OutputOpener opener = open_default_output;
  // How much of each file a stream decodes when it is created (all of a shorter one): a start
  // plays from it at once, and a restart of a long file has that long to refill its ring.
  std::chrono::milliseconds stream_head = default_stream_head;
};

// Makes BASS_Init use `setup` from now on; the library starts with the default one. Tests use
// it to put a capture output in the device's place.
void use_setup(Setup setup);

}  // namespace bass
