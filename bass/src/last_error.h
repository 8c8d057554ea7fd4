#pragma once

namespace bass {

// The error code that BASS_ErrorGetCode reports: one per calling thread.
void set_last_error(int code);
int last_error();

}  // namespace bass
