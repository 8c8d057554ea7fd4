#pragma once

#include "journal/linux/journal_output.h"

namespace vardenkol {

// Says in the journal, from the signal handler itself, why the process ends on SIGABRT: the
// service manager's watchdog (systemd sends it when the pings stop, as they do when the event
// loop hangs), another process, or the program's own abort (a failed check, std::terminate, a
// fatal Qt message). First it forwards what waits on `foreign`, the pipe behind descriptor 2,
// so that an abort's last words reach the journal too. Then the default action follows: a
// core dump, exit status 134. Only what a handler may call: read, write, getpid, getppid.
void ReportAborts(const JournalOutput& output, int foreign, bool watchdog);

}  // namespace vardenkol
