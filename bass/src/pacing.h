#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace bass {

// The shape of an open device's buffer, in frames.
struct Geometry {
  std::uint32_t rate = 0;
  std::size_t period = 0;
  std::size_t buffer = 0;
  std::size_t queued = 0;  // frames kept ahead of the speaker at rest
};

// What the device reports at one look.
struct DeviceLook {
  std::size_t room = 0;  // frames it can take now
  bool running = false;
  std::optional<std::int64_t> delay;  // frames ahead of the speaker, when it tells
};

// The output's next move.
struct PacingAnswer {
  enum class Do {
    write,           // `frames` now
    sleep,           // for `nap`, then look again
    wait,            // until the device takes frames, then look again
    count_underrun,  // then look again
    lost,            // the device has stopped taking frames
  };
  Do what = Do::wait;
  std::size_t frames = 0;
  std::chrono::microseconds nap{0};
};

// When the output writes its next period, decided from what the device reports and the time
// alone, so that device histories can be played against it.
//
// It keeps as few frames ahead of the speaker as the machine allows: the queued mark at rest,
// a period more for each period that finds the device dry, a period fewer after each quiet
// spell. Whatever the mark, our side keeps what the device takes at once (a card a period, a
// PipeWire server a graph cycle) and a period to spare, or the next take would find it short.
//
// What it holds, and what changes it:
//
//   mark     queued at rest      + a period (at most the buffer) at the first dry look after
//                                  each write, and at each restart after an underrun
//                                - a period after each 10 s without one, down to queued
//   counted  no                  yes at a dry look or a restart after an underrun, answered
//                                  with count_underrun; no again at a running look not dry
//   take     a period            + the largest fall of our side between two looks under two
//                                  periods apart, kept for that 10 s spell and the next
//
// A look is dry when the device runs and holds none of ours, has nothing ahead of the
// speaker (a delay <= 0), or has taken nothing for a whole buffer's time while holding
// frames (a server that ran dry and waits for its prebuffer). Then, in this order:
//
//   not counted and dry                                 count_underrun, then look again
//   nothing taken for 2 s                               lost
//   room for less than a period                         wait
//   stopped, our side under a take and a period, or
//     a delay untold or at most the mark less a period  write a period
//   otherwise                                           sleep for the frames beyond that,
//                                                         at most a period
class Pacing {
 public:
  using Clock = std::chrono::steady_clock;

  Pacing(const Geometry& geometry, Clock::time_point now);

  PacingAnswer next(const DeviceLook& look, Clock::time_point now);
  void wrote(std::size_t frames);
  // The device was started over and holds nothing; `ran_dry` when that was an underrun. False
  // when it is to be given up instead: started over three times running with no look between
  // and nothing taken for 2 s, as PipeWire's ALSA plugin is once its server has gone (each call
  // an underrun, each restart fine). A slow restart or two under load is not that.
  bool restarted(bool ran_dry, Clock::time_point now);

 private:
  void learn_take(std::size_t held, Clock::time_point now);
  void settle(Clock::time_point now);
  // The device has taken nothing for 2 s.
  bool gone(Clock::time_point now) const;
  // How many frames too soon the next period would come now.
  std::int64_t frames_early(std::size_t held, std::int64_t delay) const;
  std::chrono::microseconds time_of(std::int64_t frames) const;

  const Geometry geometry_;
  std::size_t queued_;
  Clock::time_point last_underrun_;
  bool counted_ = false;   // the present starvation is counted
  bool deepened_ = false;  // the mark has grown for the period about to be written
  bool ran_dry_ = false;   // an underrun reported by a restart, not yet looked at
  std::size_t held_ = 0;   // frames on our side at the last look, and written since
  Clock::time_point held_at_;
  bool had_none_ = true;          // at the last look or restart, before what was written since
  Clock::time_point last_taken_;  // when the device last took frames, or had none to take
  std::size_t take_;              // the largest take of this spell and the last
  std::size_t take_this_spell_;
  Clock::time_point spell_from_;
  int restarts_without_look_ = 0;
};

}  // namespace bass
