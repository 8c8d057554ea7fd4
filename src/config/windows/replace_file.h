#pragma once

#include <string>
#include <string_view>

namespace vardenkol {

// Replaces the file at the UTF-8 path with exactly these bytes, so that a crash, a power cut
// or a full disk at any moment leaves either the old file or the new one, never a mix. The
// bytes go first to a new file beside it under a name of its own, flushed to the disk, which
// then takes the old one's place; the file keeps its attributes (hidden, system, archive). A
// read-only file is left as it is and the call fails.
// Throws Failure with description, the path that stopped it and the system's reason when it
// cannot; the file is then untouched and no new file is left behind.
void ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const std::string& description);

}  // namespace vardenkol
