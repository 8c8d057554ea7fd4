#include "bass/output_real_time.h"

#include "bass/windows/wasapi_output.h"

namespace bass {

// Registered with MMCSS, Windows's real-time audio class.
bool output_thread_real_time() {
  return wasapi_output_real_time();
}

}  // namespace bass
