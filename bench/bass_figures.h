#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace bass_bench {

// Writes one 16-bit stereo WAV file of `seconds` of sound per channel of the program, each
// with content of its own, and drops them from the page cache, so that playing them reads
// the disk as the installation does. Returns their paths.
std::vector<std::string> write_channel_files(const std::filesystem::path& directory, int rate,
                                             int seconds);

}  // namespace bass_bench
