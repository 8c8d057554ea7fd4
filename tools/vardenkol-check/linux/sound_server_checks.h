#pragma once

#include <vector>

#include "check.h"

namespace vardenkol::check {

// What ALSA's default device reaches (a sound server, or a device itself), and whether the
// output there puts each of the eight channels on a speaker of its own.
std::vector<Check> SoundServerChecks();

}  // namespace vardenkol::check
