#include "journal/linux/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace vardenkol {

void OpenStandardDescriptors() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor, which is this one, as the lower ones are open.
    (void)::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
  std::signal(SIGPIPE, SIG_IGN);
}

CapturedStandardError CaptureStandardError() {
  CapturedStandardError captured;
  captured.realErrors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  int ends[2];
  // A writer never waits, even if the reader falls behind: its line is lost instead.
  if (captured.realErrors < 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return captured;
  dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
  captured.lines = ends[0];
  return captured;
}

}  // namespace vardenkol
