#pragma once

#include "output.h"

namespace bass {

// Opens the session's sound output: a PipeWire stream where a PipeWire server answers (the
// server's own speed, without ALSA's plugin in between), otherwise ALSA's default device (a
// PulseAudio server, or a card with no sound server). Asked again at each reopen, so a
// session whose server changes is followed.
OpenedOutput open_default_output(std::uint32_t rate, int channels);

}  // namespace bass
