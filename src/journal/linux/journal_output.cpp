/*
 * Writes bytes to a descriptor it owns without waiting for room. The constructor finds out what
 * the descriptor is and makes it non-blocking where needed; write() then reports how much was
 * consumed, and the caller keeps the rest and polls for room.
 */
#include "journal/linux/journal_output.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vardenkol {
namespace {

// The variable is inherited even when the stream was redirected, so both numbers must match the
// descriptor's own.
bool IsJournaldStream(const struct stat& file) {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr) return false;
  unsigned long long device = 0;
  unsigned long long inode = 0;
  if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
  return file.st_dev == device && file.st_ino == inode;
}

}  // namespace

JournalOutput::JournalOutput(int descriptor) : descriptor_(descriptor) {
  struct stat file {};
  if (descriptor_ < 0 || fstat(descriptor_, &file) != 0) return;
  toJournald_ = IsJournaldStream(file);
  socket_ = S_ISSOCK(file.st_mode);
  // Sockets leave here because write() passes MSG_DONTWAIT with each send.
  if (!S_ISFIFO(file.st_mode) && !S_ISCHR(file.st_mode)) return;
  const std::string self = "/proc/self/fd/" + std::to_string(descriptor_);
  const int own = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own >= 0) {
    ::close(descriptor_);
    // The original is closed only once its replacement is open, so a failed open still leaves a
    // usable descriptor.
    descriptor_ = own;
  } else {
    // Without /proc, or a pipe whose reader is gone: the shared description it is.
    fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
  }
}

JournalOutput::~JournalOutput() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t JournalOutput::write(std::string_view bytes) {
  if (descriptor_ < 0) return bytes.size();
  for (;;) {
    const ssize_t written =
        socket_ ? ::send(descriptor_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                : ::write(descriptor_, bytes.data(), bytes.size());
    if (written >= 0) return static_cast<std::size_t>(written);
    if (errno == EINTR) continue;
    // A full pipe gives 0, so the caller tries again; another error on 80 bytes gives 80, so it
    // drops them instead of retrying for ever.
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : bytes.size();
  }
}

}  // namespace vardenkol
