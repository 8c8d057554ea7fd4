#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace bass {

// A loudspeaker position of a 7.1 layout.
enum class Speaker {
  front_left,
  front_right,
  rear_left,
  rear_right,
  centre,
  lfe,
  side_left,
  side_right
};
inline constexpr std::size_t speaker_count = 8;

// The speaker that a stream's flags name; nothing when the flags name no single speaker
// or hold other bits.
std::optional<Speaker> speaker_of_flags(std::uint32_t flags);

// The interleaved slot order used when a device reports no channel map: ALSA's.
std::span<const Speaker> default_layout(int channels);

}  // namespace bass
