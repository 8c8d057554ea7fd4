#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vardenkol {

// How bytes reach an open file: ::write, or a test's device that fails part-way.
using WriteCall = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Replaces the file at path with exactly these bytes, so that a crash, a power cut or a
// full disk at any moment leaves either the old file or the new one, never a mix.
// A link at path is followed: the file it leads to is replaced, in its own directory, and the
// link stays. The file keeps its mode (and its owner, where the system allows). A read-only
// file (no write permission for anyone, or none for this user) is left as it is and the
// call fails. The bytes go first to a new file beside it under a name of its own, so that
// nothing left over from an earlier save stands in the way.
// Throws Failure with description, the path that stopped it and the system's reason when it
// cannot; the file is then untouched and no temporary file is left behind.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& description,
                 const WriteCall& write);

}  // namespace vardenkol
