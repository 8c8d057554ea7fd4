#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vardenkol {

// Longer lines are not taken as paths: no path is this long, and a line's memory stays bounded.
inline constexpr std::size_t kMaxSettingsLineLength = 32 * 1024;

// The fields of the settings file at path, one a line, at most eight; nothing when it is
// not a regular file that can be opened for reading.
std::optional<std::vector<std::string>> ReadSettingsFields(const std::string& path);

}  // namespace vardenkol
