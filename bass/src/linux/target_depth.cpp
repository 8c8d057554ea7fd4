#include "bass/linux/target_depth.h"

namespace bass {

namespace {

// Deep enough for a machine whose every core is busy, and still shallower than the pause
// between two sounds that follow each other closely, so that a start after one comes over
// silence (see the PulseAudio output).
constexpr std::size_t deepest = 16;
constexpr auto quiet_spell = std::chrono::seconds(10);

}  // namespace

std::optional<std::size_t> TargetDepth::underran(Clock::time_point now) {
  spell_from_ = now;
  if (frames_ >= deepest * floor_) return std::nullopt;
  before_ = frames_;
  frames_ *= 2;
  return frames_;
}

std::optional<std::size_t> TargetDepth::passed(Clock::time_point now) {
  if (frames_ == floor_ || now - spell_from_ < quiet_spell) return std::nullopt;
  spell_from_ = now;
  before_ = frames_;
  frames_ /= 2;
  return frames_;
}

}  // namespace bass
