#pragma once

namespace vardenkol {

// One channel a speaker of the 7.1 sound card.
inline constexpr int kChannelCount = 8;

}  // namespace vardenkol
