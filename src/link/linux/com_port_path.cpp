#include "link/linux/com_port_path.h"

#include <filesystem>

namespace vardenkol {

std::string ComPortPath(const std::string& programDirectory, int number) {
  const std::filesystem::path entry =
      std::filesystem::path(programDirectory) / ("com" + std::to_string(number));
  // symlink_status, so that a dangling link still counts as the port's entry.
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(entry, error))) return entry.string();
  return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace vardenkol
