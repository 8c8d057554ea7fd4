#pragma once

#include <sndfile.h>

#include <string>

#include "check.h"

namespace vardenkol::check {

// The sound of channel `subject` at `path` opens as a sound.
Check SoundFileCheck(const std::string& subject, const std::string& path);

// libsndfile's open of a path in the program's UTF-8, as the system names files.
SNDFILE* OpenSound(const std::string& path, SF_INFO* info);

}  // namespace vardenkol::check
