#pragma once

namespace bass {

// Asks real-time scheduling for the calling thread where the system grants it (root, or
// RLIMIT_RTPRIO as Debian's audio group can be given); otherwise the thread goes on as it is.
// Only the library's own output threads ask, never a caller's.
void ask_for_real_time();

}  // namespace bass
