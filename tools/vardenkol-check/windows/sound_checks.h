#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// settings.dat reads as the program reads it, and each sound in it opens as a sound.
std::vector<Check> SoundChecks(const std::string& programDirectory);

}  // namespace vardenkol::check
