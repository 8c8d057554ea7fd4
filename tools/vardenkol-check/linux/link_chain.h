#pragma once

#include <filesystem>

namespace vardenkol::check {

// Where a chain of links starting at `path` ends: the first path that is no link, whether or
// not it exists; `path` itself when it is no link. A loop ends where the system would give up.
std::filesystem::path LinkEnd(const std::filesystem::path& path);

}  // namespace vardenkol::check
