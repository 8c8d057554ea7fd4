#pragma once

#include "bass/output.h"

namespace bass {

// Opens ALSA's "default" playback device (on a desktop, the sound server) as an Output.
OpenedOutput open_alsa_output(std::uint32_t rate, int channels);

}  // namespace bass
