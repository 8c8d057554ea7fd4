#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// bass.dll loads and is the version the program asks for.
Check LibraryCheck(const std::string& programDirectory);
// com1: present, its target there, open to this user, and no lock of another user on it.
Check PortCheck(const std::string& programDirectory);
// Each sound in settings.dat exists and opens as a sound.
std::vector<Check> SoundChecks(const std::string& programDirectory);

}  // namespace vardenkol::check
