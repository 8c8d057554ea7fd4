#pragma once

namespace vardenkol {

// No box of Windows Error Reporting, the C runtime or a missing disk ever waits on screen
// for a crash: each ends the process at once with the crash's own code, for the watcher to
// see. Inherited by the processes this one starts.
void KeepCrashesSilent();

}  // namespace vardenkol
