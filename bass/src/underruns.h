#pragma once

#include <cstdint>

namespace bass {

// Underruns of the device since BASS_Init, 0 when not initialised. Not a C function:
// tests, benchmarks and the soak run read it, the program does not.
std::uint64_t underruns();

}  // namespace bass
