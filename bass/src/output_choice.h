#pragma once

#include "output.h"

namespace bass {

// Makes BASS_Init open its device with `opener` from now on; the library starts with ALSA.
// Tests use it to put a capture output in the device's place.
void use_output(OutputOpener opener);

}  // namespace bass
