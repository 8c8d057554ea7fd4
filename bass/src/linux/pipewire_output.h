#pragma once

#include <optional>

#include "bass/output.h"

namespace bass {

// Opens a playback stream on the session's PipeWire server as an Output, on a sink with the
// 7.1 speakers where the server has one and kept there; nothing when no PipeWire server
// answers, so that another output can be tried.
std::optional<OpenedOutput> open_pipewire_output(std::uint32_t rate, int channels);

}  // namespace bass
