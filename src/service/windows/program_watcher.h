#pragma once

#include "core/journal.h"

namespace vardenkol {

// The executable's first role, whichever way it is started: unless this installation runs
// already (then its window comes to the front and this process ends), it starts the
// executable again as the program and keeps it running. An end that is not the program's
// own (a crash, an end from outside) and a window thread that answers no message for
// kHangLimit are followed by a new start, as RestartPolicy says; each is told in the
// journal. Returns the program's exit code once it ends by itself.
int WatchProgram(Journal& journal, const wchar_t* mainWindowClass);

}  // namespace vardenkol
