#include "bass/pacing.h"

#include <algorithm>
#include <utility>

namespace bass {

namespace {

// How long a mark and a take hold without cause before they step back.
constexpr auto settle_time = std::chrono::seconds(10);
// A device that takes no frame for this long has gone (a server that stopped answering).
constexpr auto stall_before_lost = std::chrono::seconds(2);

}  // namespace

Pacing::Pacing(const Geometry& geometry, Clock::time_point now)
    : geometry_(geometry),
      queued_(geometry.queued),
      last_underrun_(now),
      held_at_(now),
      last_taken_(now),
      take_(geometry.period),
      take_this_spell_(geometry.period),
      spell_from_(now) {}

PacingAnswer Pacing::next(const DeviceLook& look, Clock::time_point now) {
  restarts_without_look_ = 0;
  settle(now);
  const std::size_t held = geometry_.buffer - std::min(look.room, geometry_.buffer);
  if (look.running) learn_take(held, now);
  if (!look.running || held == 0 || held < held_ || had_none_) last_taken_ = now;
  held_ = held;
  held_at_ = now;
  had_none_ = held == 0;

  // The device, or the server behind it, played everything it had. A server that ran dry may
  // also hold the stream, playing nothing of what we have, until it has its prebuffer again:
  // the device then takes nothing for longer than a whole buffer would play.
  const bool stalled = look.running && held > 0 && now - last_taken_ >= time_of(geometry_.buffer);
  const bool dry_look = look.running && (look.room >= geometry_.buffer ||
                                         (look.delay && *look.delay <= 0) || stalled);
  const bool restarted_dry = std::exchange(ran_dry_, false);
  const bool dry = restarted_dry || dry_look;
  // Each period that comes to a dry device, and each restart after one, asks for one more
  // ahead, so that a long starvation deepens the mark as fast as it lasts; it is still one
  // underrun.
  if (restarted_dry || (dry && !deepened_)) {
    deepened_ = true;
    queued_ = std::min(queued_ + geometry_.period, geometry_.buffer);
    last_underrun_ = now;
  }
  if (dry && !counted_) {
    counted_ = true;
    return {PacingAnswer::Do::count_underrun};
  }
  if (look.running && !dry_look) counted_ = false;

  if (gone(now)) return {PacingAnswer::Do::lost};
  if (look.room < geometry_.period) return {PacingAnswer::Do::wait};
  const std::int64_t early = look.running && look.delay ? frames_early(held, *look.delay) : 0;
  if (early <= 0) return {PacingAnswer::Do::write, geometry_.period};
  // Naps of up to a whole period: two looks a period, one that writes and one that naps. Each
  // look is a call into a server's plugin from a real-time thread, and none is for nothing.
  const auto nap = std::min(early, static_cast<std::int64_t>(geometry_.period));
  return {PacingAnswer::Do::sleep, 0, time_of(nap)};
}

void Pacing::wrote(std::size_t frames) {
  held_ += frames;
  deepened_ = false;
}

bool Pacing::restarted(bool ran_dry, Clock::time_point now) {
  held_ = 0;
  had_none_ = true;
  ran_dry_ = ran_dry_ || ran_dry;
  return ++restarts_without_look_ < 3 || !gone(now);
}

bool Pacing::gone(Clock::time_point now) const {
  return now - last_taken_ >= stall_before_lost;
}

// Learns how much the device takes from our side at once: a card a period or less, a PipeWire
// server a graph cycle, or two when it catches up on a late one under load. Only a fall
// between two looks less than two periods apart counts: looks come up to a period apart, and
// a thread kept waiting longer does not take two takes for one. A card's two periods in one
// fall cost nothing at rest, where a take and a period to spare is no more than the mark.
void Pacing::learn_take(std::size_t held, Clock::time_point now) {
  if (held >= held_ || now - held_at_ >= time_of(2 * geometry_.period)) return;
  const std::size_t taken = std::min(held_ - held, geometry_.buffer / 2);
  take_ = std::max(take_, taken);
  take_this_spell_ = std::max(take_this_spell_, taken);
}

// Back towards the shallow mark a period at a time once the load has gone, and down to the
// takes of late when the server's cycle has shortened.
void Pacing::settle(Clock::time_point now) {
  if (queued_ > geometry_.queued && now - last_underrun_ > settle_time) {
    queued_ -= geometry_.period;
    last_underrun_ = now;
  }
  if (now - spell_from_ >= settle_time) {
    take_ = take_this_spell_;
    take_this_spell_ = geometry_.period;
    spell_from_ = now;
  }
}

std::chrono::microseconds Pacing::time_of(std::int64_t frames) const {
  return std::chrono::microseconds(frames * 1000000 / geometry_.rate);
}

// Beyond the queued mark, what the device holds ahead of the speaker (a server's own
// buffering included); none while our side holds less than a take and a period to spare.
std::int64_t Pacing::frames_early(std::size_t held, std::int64_t delay) const {
  if (held < take_ + geometry_.period) return 0;
  return delay - static_cast<std::int64_t>(queued_ - geometry_.period);
}

}  // namespace bass
