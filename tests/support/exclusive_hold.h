#pragma once

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

namespace test_support {

// Whether the terminal at `path` is held exclusive (TIOCEXCL), as a serial port class leaves
// its line. A normal user's open is refused with EBUSY while it is; root's goes through, and
// the line is asked. When neither answers, the calling test fails and nothing is returned, so
// that a failed question is never taken for an answer.
inline std::optional<bool> ExclusiveHold(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == EBUSY) return true;
  if (fd < 0) {
    ADD_FAILURE() << "cannot open " << path << ": " << std::strerror(errno);
    return std::nullopt;
  }
  int exclusive = 0;
  const bool asked = ioctl(fd, TIOCGEXCL, &exclusive) == 0;
  const int error = errno;
  ::close(fd);
  if (!asked) {
    ADD_FAILURE() << "TIOCGEXCL on " << path << ": " << std::strerror(error);
    return std::nullopt;
  }
  return exclusive != 0;
}

}  // namespace test_support
