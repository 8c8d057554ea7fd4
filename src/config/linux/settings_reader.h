#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/settings_format.h"

namespace vardenkol {

// The fields of the settings file at path, one a line, at most eight; nothing when it is
// not a regular file that can be opened for reading.
std::optional<std::vector<std::string>> ReadSettingsFields(const std::string& path);

}  // namespace vardenkol
