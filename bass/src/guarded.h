#pragma once

#include <new>

#include "bass.h"
#include "bass/last_error.h"

namespace bass {

// Runs the body of an exported function so that no exception leaves the library: one that
// escapes becomes the call's error code (out of memory, or unknown) and a result of 0.
template <typename Body>
auto guarded(Body body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    set_last_error(BASS_ERR_OUT_OF_MEMORY);
  } catch (...) {
    set_last_error(BASS_ERR_UNKNOWN);
  }
  return 0;
}

}  // namespace bass
