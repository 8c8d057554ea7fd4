/*
 * Turns a stream's flags into one loudspeaker, and gives the slot order for a device that reports
 * none. Both are pure lookups without shared state.
 */
#include "bass/speaker.h"

#include <array>

#include "bass.h"

namespace bass {

std::optional<Speaker> speaker_of_flags(std::uint32_t flags) {
  constexpr std::uint32_t pair_bits = 0x7000000;
  constexpr std::uint32_t member_bits = BASS_MEMBER_LEFT | BASS_MEMBER_RIGHT;
  // A bit outside the pair and the member makes the whole value unusable, rather than being
  // dropped.
  if ((flags & ~(pair_bits | member_bits)) != 0) return std::nullopt;
  const bool left = (flags & member_bits) == BASS_MEMBER_LEFT;
  const bool right = (flags & member_bits) == BASS_MEMBER_RIGHT;
  // Neither member bit, or both at once, names no single speaker.
  if (!left && !right) return std::nullopt;
  switch (flags & pair_bits) {
    case BASS_PAIR_FRONT:
      return left ? Speaker::front_left : Speaker::front_right;
    case BASS_PAIR_REAR:
      return left ? Speaker::rear_left : Speaker::rear_right;
    case BASS_PAIR_CENTRE_LFE:
      return left ? Speaker::centre : Speaker::lfe;
    case BASS_PAIR_SIDE:
      return left ? Speaker::side_left : Speaker::side_right;
    default:
      return std::nullopt;
  }
}

std::span<const Speaker> default_layout(int channels) {
  static constexpr std::array alsa_order{
      Speaker::front_left, Speaker::front_right, Speaker::rear_left, Speaker::rear_right,
      Speaker::centre,     Speaker::lfe,         Speaker::side_left, Speaker::side_right};
  // The caller must keep `channels` within 0 to 8, as first() does not check; 4 gives fronts and
  // rears.
  return std::span(alsa_order).first(static_cast<std::size_t>(channels));
}

}  // namespace bass
