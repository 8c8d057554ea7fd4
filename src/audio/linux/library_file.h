#pragma once

#include <string>

namespace vardenkol {

// Why the file at `path` is no complete shared library of this program's architecture, in
// words for a box or a check; empty when it is one. A library cut short (a failed copy) would
// otherwise be mapped past its end, and the loader's first touch there kills the process.
std::string WhyNoCompleteLibrary(const std::string& path);

}  // namespace vardenkol
