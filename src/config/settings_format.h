#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/channel_count.h"

namespace vardenkol {

// settings.dat as bytes, whichever system's file calls carry them: each channel's field in
// double quotes and CR LF, and how any file of that name is read back into fields.

// Longer lines are not taken as paths: no path is this long, and a line's memory stays bounded.
inline constexpr std::size_t kMaxSettingsLineLength = 32 * 1024;
// Eight of the longest lines with their CR LF: a read goes no further, so that a huge file (a
// damaged disk's, a sparse one) cannot hold up the start-up.
inline constexpr std::size_t kMaxSettingsFileLength = kChannelCount * (kMaxSettingsLineLength + 2);

// Reads up to `size` bytes of the file into `buffer`: how many it read, 0 at the end of the
// file, -1 on a read error.
using ReadChunk = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

struct SettingsFields {
  std::vector<std::string> fields;  // one a line, at most eight
  bool cut = false;                 // the file goes on past kMaxSettingsFileLength, unread
};

// The fields of the file that `read` delivers.
SettingsFields ParseSettingsFields(const ReadChunk& read);

// Throws Failure, starting with `notSaved`, for a field that would spill onto the next
// channel's line when read back: one with a line end or a NUL byte.
void CheckSettingsField(int channel, const std::string& field, const std::string& notSaved);
// The line that holds a checked field, in the bytes the file stores it as.
std::string SettingsLine(const std::string& field);

}  // namespace vardenkol
