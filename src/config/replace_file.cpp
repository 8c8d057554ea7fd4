#include "config/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "core/failure.h"

namespace vardenkol {

namespace {

std::string DirectoryOf(const std::string& path) {
  const std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

// Undoes the temporary file unless the replacement went through.
class TemporaryFile {
 public:
  TemporaryFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  // Closes the descriptor; false (with errno set) when the close reports an error.
  bool close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
  }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_;
  bool kept_ = false;
};

// Makes the rename itself durable. The new file is in place by then, so a failing sync
// (some file systems refuse it) is not reported as a save that did not happen.
void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAll(const WriteCall& write, int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that makes no progress would otherwise loop forever.
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& description,
                 const WriteCall& write) {
  const auto fail = [&] { throw Failure(description + ": " + std::strerror(errno)); };
  const std::string temporaryPath = path + ".new";

  // A leftover from an interrupted save is stale; exclusive creation then guarantees that
  // the file removed on failure is the one made here.
  ::unlink(temporaryPath.c_str());
  const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail();
  TemporaryFile temporary(temporaryPath, fd);

  if (!WriteAll(write, temporary.fd(), bytes)) fail();
  if (::fsync(temporary.fd()) != 0) fail();
  if (!temporary.close()) fail();

  if (::rename(temporaryPath.c_str(), path.c_str()) != 0) fail();
  temporary.keep();
  SyncDirectory(DirectoryOf(path));
}

}  // namespace vardenkol
