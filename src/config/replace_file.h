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
// Throws Failure with description (which names the system's reason) when it cannot;
// the file at path is then untouched and no temporary file is left behind.
void ReplaceFile(const std::string& path, std::string_view bytes, const std::string& description,
                 const WriteCall& write);

}  // namespace vardenkol
