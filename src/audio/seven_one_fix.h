#pragma once

#include <string>

namespace vardenkol {

// The system's own words for giving its sound output the 7.1 speakers, where they are short
// enough for the status line; empty where the fix depends on the card.
std::string SevenOneFix();

}  // namespace vardenkol
