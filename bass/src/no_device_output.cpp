// Windows has no device output yet. The opener that the library and its tests name in ALSA's
// place finds no device there, so BASS_Init fails as on a machine without a sound card, and
// the tests put their own output in the device's place.

#include "alsa_output.h"
#include "bass.h"

namespace bass {

OpenedOutput open_alsa_output(std::uint32_t /*rate*/, int /*channels*/) {
  return {nullptr, BASS_ERR_NO_OUTPUT};
}

}  // namespace bass
