/*
 * Forks children that spin until the destructor kills them, so the load lasts as long as the
 * object.
 */
#include "busy_load.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sink_bench {

BusyLoad::BusyLoad(unsigned processes) {
  for (unsigned i = 0; i < processes; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Volatile, so that the compiler has to keep the loop's loads and stores.
      volatile unsigned long spins = 0;
      for (;;) {
        const unsigned long next = spins + 1;
        spins = next;
      }
    }
    if (pid > 0) spinners_.push_back(pid);
  }
}

BusyLoad::~BusyLoad() {
  for (const pid_t pid : spinners_) kill(pid, SIGKILL);
  // Reaped only after all were signalled, which leaves no zombies.
  for (const pid_t pid : spinners_) waitpid(pid, nullptr, 0);
}

}  // namespace sink_bench
