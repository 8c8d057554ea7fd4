#pragma once

#include <vector>

#include "check.h"

namespace vardenkol::check {

// The sound server, and whether its default output puts each of the eight channels on a
// speaker of its own.
std::vector<Check> SoundServerChecks();

}  // namespace vardenkol::check
