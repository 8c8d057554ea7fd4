/*
 * Times the gaps between an output's asks through atomics alone, so the threads that report asks
 * and starts never wait for the one that checks for silence.
 */
#include "bass/silence_watch.h"

#include <algorithm>

namespace bass {

namespace {

std::int64_t ticks_of(SilenceWatch::Clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

}  // namespace

// The first ask has no earlier one, marked by 0, and counts no stall.
void SilenceWatch::asked(Clock::time_point now, bool playing) {
  const std::int64_t before = last_asked_.exchange(ticks_of(now), std::memory_order_relaxed);
  if (before != 0 && ticks_of(now) - before >= std::chrono::nanoseconds(stall).count()) {
    count_stall(std::chrono::nanoseconds(ticks_of(now) - before));
  }
  playing_.store(playing, std::memory_order_relaxed);
}

void SilenceWatch::started(Clock::time_point now) {
  started_at_.store(ticks_of(now));
}

// Counts as an ask, giving the new output the whole limit. With the start and the playing flag
// cleared, silent() reports nothing until a start or a playing render.
void SilenceWatch::restart(Clock::time_point now) {
  last_asked_.store(ticks_of(now));
  started_at_.store(0);
  playing_.store(false);
}

void SilenceWatch::woke(Clock::time_point now) {
  last_asked_.store(ticks_of(now));
}

std::optional<SilenceWatch::Clock::duration> SilenceWatch::silent(Clock::time_point now) const {
  const std::int64_t asked = last_asked_.load();
  const std::int64_t started = started_at_.load();
  // A start after the last ask has not been mixed yet, whatever that ask saw.
  if (!playing_.load() && started <= asked) return std::nullopt;
  // Asked at 10 s and started at 11 s, an output is silent from 13 s, not 12 s.
  const auto gap = std::chrono::nanoseconds(ticks_of(now) - std::max(asked, started));
  if (gap < limit) return std::nullopt;
  return gap;
}

// Counted here because restart() overwrites the last ask, which hides this gap from asked().
void SilenceWatch::gave_up(Clock::duration gap) {
  count_stall(gap);
  given_up_.fetch_add(1);
}

void SilenceWatch::count_stall(Clock::duration gap) {
  last_stall_ms_.store(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count());
  stalls_.fetch_add(1);
}

}  // namespace bass
