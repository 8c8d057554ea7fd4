/*
 * Turns the channel map ALSA reports for a device into one speaker per interleaved slot. Positions
 * are translated one by one, and default_layout replaces the whole result only when no slot got a
 * speaker.
 */
#include "bass/linux/channel_map.h"

#include <algorithm>

namespace bass {

namespace {

std::optional<Speaker> speaker_of_position(unsigned position) {
  switch (position) {
    case SND_CHMAP_FL:
      return Speaker::front_left;
    case SND_CHMAP_FR:
      return Speaker::front_right;
    case SND_CHMAP_RL:
      return Speaker::rear_left;
    case SND_CHMAP_RR:
      return Speaker::rear_right;
    case SND_CHMAP_FC:
      return Speaker::centre;
    case SND_CHMAP_LFE:
      return Speaker::lfe;
    case SND_CHMAP_SL:
      return Speaker::side_left;
    case SND_CHMAP_SR:
      return Speaker::side_right;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::vector<std::optional<Speaker>> layout_of_map(const snd_pcm_chmap_t* map, int channels) {
  std::vector<std::optional<Speaker>> layout;
  if (map != nullptr && static_cast<int>(map->channels) == channels) {
    for (unsigned slot = 0; slot < map->channels; ++slot) {
      // The mask drops the flag bits above the position, which would keep it from matching a case.
      // An unknown position still takes its slot, so the later ones do not shift.
      layout.push_back(speaker_of_position(map->pos[slot] & SND_CHMAP_POSITION_MASK));
    }
  }
  // A map of unknown or unnamed positions tells nothing: a plugin that reports one still
  // plays in ALSA's order.
  if (std::none_of(layout.begin(), layout.end(),
                   [](const auto& slot) { return slot.has_value(); })) {
    // none_of also holds for an empty layout, so a skipped loop ends here.
    const auto order = default_layout(channels);
    layout.assign(order.begin(), order.end());
  }
  return layout;
}

}  // namespace bass
