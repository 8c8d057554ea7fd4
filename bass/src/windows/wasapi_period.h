#pragma once

// clang-format off
#include <windows.h>
#include <audioclient.h>
// clang-format on

#include "bass/output.h"

namespace bass {

// Initialises `client` for an event-driven shared-mode stream of `format`: with the engine's
// smallest period through IAudioClient3 where the client offers one, otherwise (the call
// missing, or refused as wine does) as IAudioClient does with its default period. The result
// of the initialisation, and the period it gave.
struct SharedStream {
  HRESULT result = E_FAIL;
  DevicePeriod period;
};
SharedStream initialise_shared_stream(IAudioClient& client, const WAVEFORMATEX& format);

}  // namespace bass
