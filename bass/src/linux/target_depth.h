#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

namespace bass {

// How many frames a server's stream keeps queued ahead of the sink: as few as the machine
// allows. Twice as deep at each underrun, up to sixteen times the floor, and half as deep
// again after each 10 s without one, down to the floor.
class TargetDepth {
 public:
  using Clock = std::chrono::steady_clock;

  explicit TargetDepth(std::size_t floor) : floor_(floor), frames_(floor), before_(floor) {}

  std::size_t frames() const { return frames_; }
  // The most the server may still hold: a target just made shallower is drained only by
  // playing what was queued for the deeper one.
  std::size_t held_at_most() const { return frames_ > before_ ? frames_ : before_; }

  // The new target to ask for, if it changes.
  std::optional<std::size_t> underran(Clock::time_point now);
  std::optional<std::size_t> passed(Clock::time_point now);

 private:
  const std::size_t floor_;
  std::size_t frames_;
  std::size_t before_;  // the target before the latest change
  Clock::time_point spell_from_;
};

}  // namespace bass
