// Windows has no device output yet: the default opener finds no device there, so BASS_Init
// fails as on a machine without a sound card, and the tests put their own output in the
// device's place.

#include "bass.h"
#include "default_output.h"

namespace bass {

OpenedOutput open_default_output(std::uint32_t /*rate*/, int /*channels*/) {
  return {nullptr, BASS_ERR_NO_OUTPUT};
}

}  // namespace bass
