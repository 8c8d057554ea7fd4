#pragma once

#include <cstddef>
#include <optional>

#include "bass/output.h"

namespace bass {

// What the server granted the stream, in frames: how much it keeps queued ahead of the sink,
// and how much it asks for at a time.
struct PulseGrant {
  std::size_t target = 0;
  std::size_t request = 0;
};

// Opens a playback stream on the session's PulseAudio server as an Output; nothing when no
// PulseAudio server answers, so that another output can be tried. `granted`, where given,
// receives the stream's buffer as the server set it.
std::optional<OpenedOutput> open_pulse_output(std::uint32_t rate, int channels,
                                              PulseGrant* granted = nullptr);

}  // namespace bass
