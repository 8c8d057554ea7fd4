/*
 * Puts a symbolic link to the line into the program directory and takes it away again. The
 * constructor checks what is there before it changes anything, and the destructor looks again,
 * because another run may have replaced the link in the meantime.
 */
#include "com_link.h"

#include <unistd.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace interface_sim {
namespace {

namespace fs = std::filesystem;

bool IsPseudoTerminalLink(const fs::path& entry) {
  std::error_code error;
  // symlink_status() looks at the link itself, so a link whose terminal is gone is still
  // recognised.
  if (!fs::is_symlink(fs::symlink_status(entry, error))) return false;
  const std::string target = fs::read_symlink(entry, error).string();
  return !error && target.starts_with("/dev/pts/");
}

bool PointsAt(const fs::path& entry, const fs::path& line) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(entry, error)) &&
         fs::read_symlink(entry, error) == line && !error;
}

}  // namespace

ComLink::ComLink(const fs::path& programDirectory, const fs::path& line)
    : link_(programDirectory / "com1"), line_(line) {
  if (!fs::is_directory(programDirectory))
    throw std::runtime_error(programDirectory.string() + " is not a directory");
  std::error_code error;
  if (fs::exists(fs::symlink_status(link_, error)) && !IsPseudoTerminalLink(link_))
    throw std::runtime_error(link_.string() +
                             " exists and is not a link of this tool; remove it first");
  // Made aside and renamed over, so the program never sees a half-made entry.
  const fs::path aside = link_.string() + ".interface-sim-" + std::to_string(::getpid());
  // Clears what an earlier process with the same number may have left, which would make
  // create_symlink() throw.
  fs::remove(aside, error);
  fs::create_symlink(line_, aside);
  // The temporary name is in the same directory, so the rename stays within one file system and
  // replaces an old link in one step.
  fs::rename(aside, link_);
}

ComLink::~ComLink() {
  // A link that now leads to another line belongs to someone else and stays.
  if (PointsAt(link_, line_)) {
    std::error_code error;
    fs::remove(link_, error);
  }
}

}  // namespace interface_sim
