/*
 * Tries the library's full priority first, then whatever the process's limit allows.
 */
#include "bass/linux/real_time.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>

#include "bass.h"

namespace bass {

void ask_for_real_time() {
  sched_param param{};
  param.sched_priority = BASS_REAL_TIME_PRIORITY;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return;
  // Compared as rlim_t before the cast, so an unlimited value yields the library's priority
  // instead of overflowing int.
  param.sched_priority =
      static_cast<int>(std::min<rlim_t>(limit.rlim_cur, BASS_REAL_TIME_PRIORITY));
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

}  // namespace bass
