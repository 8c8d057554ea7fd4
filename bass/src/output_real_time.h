#pragma once

namespace bass {

// Whether the output's thread plays at the system's real-time priority, for the output's
// report; each platform's own.
bool output_thread_real_time();

}  // namespace bass
