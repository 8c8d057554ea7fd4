#include "config/linux/settings_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vardenkol {

std::optional<SettingsFields> ReadSettingsFields(const std::string& path) {
  // Non-blocking, so that a FIFO standing in the file's place cannot hang the start-up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  SettingsFields fields = ParseSettingsFields([fd](char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t count = ::read(fd, buffer, size);
      if (count < 0 && errno == EINTR) continue;
      return static_cast<std::ptrdiff_t>(count);
    }
  });
  ::close(fd);
  return fields;
}

}  // namespace vardenkol
