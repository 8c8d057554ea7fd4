#pragma once

#include <cstdint>

namespace vardenkol {

// A 24-bit colour with red in the low byte and blue in the high byte.
using Colour = std::uint32_t;

inline constexpr Colour kRed = 0x0000FF;
inline constexpr Colour kGreen = 0x00FF00;
inline constexpr Colour kMagenta = 0xFF00FF;
inline constexpr Colour kCyan = 0xFFFF00;

}  // namespace vardenkol
