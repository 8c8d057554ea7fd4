#include "link_chain.h"

namespace vardenkol::check {

namespace fs = std::filesystem;

namespace {
// As many links in a row as the system itself follows.
constexpr int kMostLinks = 40;
}  // namespace

fs::path LinkEnd(const fs::path& path) {
  fs::path current = path;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(current, error))) break;
    const fs::path target = fs::read_symlink(current, error);
    if (error) break;
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return current;
}

}  // namespace vardenkol::check
