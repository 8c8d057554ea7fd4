/*
 * Names what a path leads to and then opens it once as a trial; the descriptor is closed at once,
 * as only the outcome matters.
 */
#include "audio/sound_file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace vardenkol {
namespace {

std::string SystemReason(int error) {
  std::string reason = std::strerror(error);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(reason[0]));
  return reason;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

}  // namespace

std::string WhySoundFileUnreadable(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    return errno == ENOENT ? "missing" : SystemReason(errno);
  }
  // Decided before the open, since opening a FIFO for reading would wait for a writer. stat
  // follows links, so a link to a regular file passes.
  if (!S_ISREG(status.st_mode)) return std::string(KindOf(status.st_mode)) + ", no regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  return {};
}

}  // namespace vardenkol
