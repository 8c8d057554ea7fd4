/*
 * Makes WASAPI the default output on Windows, passing its result through.
 */
#include "bass/default_output.h"

#include "bass/windows/wasapi_output.h"

namespace bass {

OpenedOutput open_default_output(std::uint32_t rate, int channels) {
  return open_wasapi_output(rate, channels);
}

}  // namespace bass
