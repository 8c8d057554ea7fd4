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

// The process's resident memory and the heap in use, in bytes.
std::size_t resident_bytes();
std::size_t heap_bytes();

// CPU time so far, in seconds, of the threads of this process with this name.
double thread_cpu_seconds(const std::string& name);

}  // namespace bass_bench
