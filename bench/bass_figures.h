#pragma once

#include <cstdint>
#include <string>

namespace bass_bench {

// A WAV header of `seconds` of 16-bit PCM with the data left as a hole in the file: an
// hour-long sound (of silence) that takes no disk space. Returns `path`.
std::string write_sparse_wav(const std::string& path, int channels, int rate,
                             std::uint32_t seconds);

// The process's resident memory and the heap in use, in bytes.
std::size_t resident_bytes();
std::size_t heap_bytes();

// CPU time so far, in seconds, of the threads of this process with this name.
double thread_cpu_seconds(const std::string& name);

}  // namespace bass_bench
