#include "config/linux/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <utility>

#include "core/failure.h"

namespace vardenkol {

namespace {

// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;
constexpr int kNameAttempts = 100;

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

  const std::string& path() const { return path_; }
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

// The file that `path` leads to through any links; nothing (errno set) for a loop of links.
std::optional<std::string> FollowLinks(const std::string& path) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(current, error))) {
      return current.string();
    }
    const std::filesystem::path target = std::filesystem::read_symlink(current, error);
    if (error) {
      errno = error.value();
      return std::nullopt;
    }
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Creates a new file beside `target` under a name no other file has, with the mode a new
// file gets; its descriptor, or -1 with errno set.
bool SharedWithGroup(const std::string& directory) {
  struct stat folder {};
  return ::stat(directory.c_str(), &folder) == 0 && (folder.st_mode & S_ISGID) != 0 &&
         (folder.st_mode & S_IWGRP) != 0;
}

int CreateBeside(const std::string& target, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = target + ".new-" + std::to_string(random() % 1000000);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& description,
                 const WriteCall& write) {
  const auto fail = [&](const std::string& culprit) {
    throw Failure(description + ": " + culprit + ": " + std::strerror(errno));
  };
  const std::optional<std::string> followed = FollowLinks(path);
  if (!followed) fail(path);
  const std::string& target = *followed;
  const std::string directory = DirectoryOf(target);

  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  // Whoever made it read-only meant it to stay as it is, even for a user who could override.
  if (replacing && ((old.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0)) {
    errno = EACCES;
    fail(target);
  }

  std::string temporaryPath;
  const int fd = CreateBeside(target, temporaryPath);
  if (fd < 0) fail(directory);
  TemporaryFile temporary(temporaryPath, fd);
  if (replacing) {
    // Before the mode, which a change of owner can clear parts of.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) ::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd, old.st_mode & 07777) != 0) fail(directory);
  } else if (SharedWithGroup(directory)) {
    // A folder kept for a group (setgid, group-writable): the first save stays writable for
    // the other members, whatever umask the one who saved first had.
    struct stat made {};
    if (::fstat(fd, &made) != 0 || ::fchmod(fd, (made.st_mode & 07777) | S_IRGRP | S_IWGRP) != 0) {
      fail(directory);
    }
  }

  if (!WriteAll(write, temporary.fd(), bytes)) fail(directory);
  if (::fsync(temporary.fd()) != 0) fail(directory);
  if (!temporary.close()) fail(directory);

  if (::rename(temporary.path().c_str(), target.c_str()) != 0) fail(target);
  temporary.keep();
  SyncDirectory(directory);
}

}  // namespace vardenkol
