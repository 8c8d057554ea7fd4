#pragma once

#include <optional>
#include <string>
#include <vector>

#include "config/settings_format.h"

namespace vardenkol {

// The fields of the settings file at path; nothing when it is not a regular file that can be
// opened for reading.
std::optional<SettingsFields> ReadSettingsFields(const std::string& path);

}  // namespace vardenkol
