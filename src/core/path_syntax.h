#pragma once

namespace vardenkol {

// How the platform writes a path: the separator it joins with, and every character it takes
// as one (Windows takes the slash too).
extern const char kPathSeparator;
extern const char* const kPathSeparators;

}  // namespace vardenkol
