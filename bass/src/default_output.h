#pragma once

#include "bass/output.h"

namespace bass {

// Opens the session's sound output, the platform's own: on Linux a stream of the sound
// server's own where a PipeWire or else a PulseAudio server answers (the server's own speed,
// without ALSA's plugin in between), otherwise ALSA's default device (a card with no sound
// server); on Windows WASAPI's default endpoint. Asked again at each reopen, so a session
// whose server or device changes is followed.
OpenedOutput open_default_output(std::uint32_t rate, int channels);

}  // namespace bass
