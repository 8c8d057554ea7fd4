#pragma once

namespace bass {

// Returns once the disk thread of the initialised device has answered every round its mixer
// asked for so far; at once when none is initialised. Not a C function: a device on simulated
// time calls it from its thread after each period, so that its periods never outrun a disk.
void wait_for_read_ahead();

}  // namespace bass
