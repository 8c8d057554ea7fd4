#pragma once

#include <alsa/asoundlib.h>

#include <optional>
#include <vector>

#include "bass/speaker.h"

namespace bass {

// The speaker each of a device's `channels` interleaved slots carries, from the channel map
// ALSA reports for it. A missing map, one of another size, or one that names none of the
// eight positions gives ALSA's 7.1 order.
std::vector<std::optional<Speaker>> layout_of_map(const snd_pcm_chmap_t* map, int channels);

}  // namespace bass
