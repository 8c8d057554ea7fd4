// The output's pacing against device histories played on simulated time: a device that takes
// frames from our side at its own pace, and an output thread that does what the pacing says.
// Each row's figures are exact, so that a change to any rule of the policy moves one of them;
// scripts/mutants makes sure of it with a change to each.

#include "bass/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <random>
#include <variant>
#include <vector>

namespace bass_test {
namespace {

using namespace std::chrono_literals;
using bass::DeviceLook;
using bass::Pacing;
using bass::PacingAnswer;
using Do = PacingAnswer::Do;
using Clock = Pacing::Clock;
using Duration = std::chrono::microseconds;

// The shipped output's: 128-frame periods in a buffer of sixteen, four of them ahead at rest.
constexpr bass::Geometry geometry{48000, 128, 2048, 512};
constexpr Duration never = std::chrono::hours(1);
// How long the output waits for a device that takes nothing before it looks again.
constexpr Duration wait_slice = 100ms;

Duration time_of(std::int64_t frames) {
  return Duration(frames * 1000000 / geometry.rate);
}

struct History {
  const char* name;
  Duration length;
  // The device takes `take` frames from our side once every `take` frames' time (a card a
  // period, a PipeWire server a graph cycle), `later_take` from `take_changes_at` on, and
  // none from `stops_at` on. A server holds `beyond` frames past our side.
  std::size_t take = geometry.period;
  std::size_t beyond = 0;
  Duration take_changes_at = never;
  std::size_t later_take = 0;
  Duration stops_at = never;
  // A device with jitter: each take comes up to `jitter` after its time, and one in eight a
  // whole cycle late with two cycles' frames (a server that missed a cycle), drawn from
  // `seed`. Its delay counts down as the speaker plays, so a late take shows as a speaker
  // with nothing ahead of it while our side still holds frames.
  Duration jitter{0};
  std::uint32_t seed = 1;
  // Once a take has emptied our side, the device reports the underrun at the first call
  // `reports_xrun_after` later (a card at once, a server's plugin when the server tells it),
  // and the output starts it over, dropping what it held.
  Duration reports_xrun_after = never;
  // Each wake of the output thread in [late_from, late_from + late_for) comes `lateness` late.
  Duration late_from = never;
  Duration late_for{0};
  Duration lateness{0};
  // What comes of it: underruns told, the most frames ahead of the speaker in the last
  // second, and for a device that stops, how long after stops_at it is given up for lost
  // (or up to one wait later, at the look that sees it).
  int underruns = 0;
  std::size_t deepest_at_end = 0;
  std::optional<Duration> lost_after{};
};

void PrintTo(const History& history, std::ostream* out) {
  *out << history.name;
}

struct Outcome {
  int underruns = 0;
  // Takes that left our side empty, and restarts that dropped what it held (what ALSA calls
  // an xrun, though a server may still hold frames beyond it), those between two writes
  // counted once.
  int starvations = 0;
  int starvations_at_end = 0;
  std::size_t deepest_at_end = 0;
  std::optional<Duration> lost_at;
  std::int64_t looks = 0;
};

// The device side of a history: what it holds of ours, when it takes next, what it reports.
class SimulatedDevice {
 public:
  explicit SimulatedDevice(const History& history) : history_(history), random_(history.seed) {}

  Duration next_take() const { return running_ && take_at_ < history_.stops_at ? take_at_ : never; }

  DeviceLook look(Duration now) const {
    DeviceLook look{geometry.buffer - held_, running_, std::nullopt};
    if (!running_) return look;
    auto delay = static_cast<std::int64_t>(held_ + history_.beyond);
    if (history_.jitter > Duration(0)) {
      delay += static_cast<std::int64_t>(last_take_) - (now - last_take_time_) * geometry.rate / 1s;
    }
    look.delay = delay;
    return look;
  }

  // Whether a call at `now` finds an underrun reported; the device is then started over.
  bool reports_xrun(Duration now) {
    if (now < xrun_due_) return false;
    xrun_due_ = never;
    if (held_ > 0 && !starving_) starve();
    held_ = 0;
    running_ = false;
    return true;
  }

  void write(std::size_t frames, Duration now) {
    held_ += frames;
    starving_ = false;
    if (!running_) schedule(now);
    running_ = true;
  }

  // Plays on until `until`.
  void pass_to(Duration until, bool at_end) {
    at_end_ = at_end;
    for (; running_ && take_at_ <= until && take_at_ < history_.stops_at; schedule(next_cycle_)) {
      if (held_ <= take_frames_ && !starving_) {
        starve();
        xrun_due_ = std::min(xrun_due_, take_at_ + history_.reports_xrun_after);
      }
      held_ -= std::min(held_, take_frames_);
      last_take_ = take_frames_;
      last_take_time_ = take_at_;
    }
    // A device that stops taking starves the speaker of what it still holds.
    if (until >= history_.stops_at && !stopped_ && !starving_) starve();
    stopped_ = stopped_ || until >= history_.stops_at;
  }

  int starvations = 0;
  int starvations_at_end = 0;

 private:
  void starve() {
    ++starvations;
    if (at_end_) ++starvations_at_end;
    starving_ = true;
  }

  // The take that ends the cycle starting at `cycle_start`.
  void schedule(Duration cycle_start) {
    const std::size_t cycle =
        cycle_start >= history_.take_changes_at ? history_.later_take : history_.take;
    take_frames_ = cycle;
    next_cycle_ = cycle_start + time_of(static_cast<std::int64_t>(cycle));
    take_at_ = next_cycle_;
    if (history_.jitter > Duration(0)) {
      const std::uint32_t drawn = random_();
      if (drawn % 8 == 0) {
        take_frames_ = 2 * cycle;
        next_cycle_ += time_of(static_cast<std::int64_t>(cycle));
      }
      take_at_ = next_cycle_ + Duration(drawn / 8 % history_.jitter.count());
    }
  }

  const History& history_;
  std::minstd_rand random_;
  std::size_t held_ = 0;
  bool running_ = false;
  bool starving_ = false;
  bool stopped_ = false;
  bool at_end_ = false;
  Duration take_at_ = never;
  std::size_t take_frames_ = 0;
  Duration next_cycle_ = never;
  std::size_t last_take_ = 0;
  Duration last_take_time_{0};
  Duration xrun_due_ = never;
};

Outcome play(const History& history) {
  const Clock::time_point start;
  Pacing pacing(geometry, start);
  SimulatedDevice device(history);
  Outcome outcome;
  Duration now{0};
  const auto at_end = [&] { return now >= history.length - 1s; };
  const auto pass_to = [&](Duration until) {
    device.pass_to(until, at_end());
    now = until;
  };
  const auto lateness = [&] {
    const bool late = now >= history.late_from && now < history.late_from + history.late_for;
    return late ? history.lateness : Duration(0);
  };

  while (now < history.length) {
    if (device.reports_xrun(now)) pacing.restarted(true, start + now);
    const DeviceLook look = device.look(now);
    if (at_end() && look.delay) {
      outcome.deepest_at_end = std::max(
          outcome.deepest_at_end, static_cast<std::size_t>(std::max<std::int64_t>(*look.delay, 0)));
    }
    const PacingAnswer answer = pacing.next(look, start + now);
    ++outcome.looks;
    switch (answer.what) {
      case Do::write:
        // The write itself may find the underrun that the look did not.
        if (device.reports_xrun(now)) pacing.restarted(true, start + now);
        device.write(geometry.period, now);
        pacing.wrote(geometry.period);
        pass_to(now + 20us);  // the mix's own time
        break;
      case Do::sleep:
        pass_to(now + answer.nap + lateness());
        break;
      case Do::wait:
        // Until the next take, or a wait's slice once the device takes no more.
        pass_to(std::min(device.next_take(), now + wait_slice) + lateness());
        break;
      case Do::count_underrun:
        // Time stands still meanwhile: a pacing that only counted would never end.
        if (++outcome.underruns > 100) return outcome;
        break;
      case Do::lost:
        outcome.lost_at = now;
        outcome.starvations = device.starvations;
        return outcome;
    }
  }
  outcome.starvations = device.starvations;
  outcome.starvations_at_end = device.starvations_at_end;
  return outcome;
}

class DeviceHistory : public testing::TestWithParam<History> {};

TEST_P(DeviceHistory, KeepsTheDeviceFedAndShallow) {
  const History& history = GetParam();
  const Outcome outcome = play(history);
  // Each look is a call into a server's plugin from a real-time thread: one look that writes a
  // period and one that naps until the next is due, now and then one more for a take that
  // came late; never a poll.
  const auto periods = history.length / time_of(geometry.period);
  EXPECT_LE(outcome.looks, 2 * periods + periods / 16 + 10);
  EXPECT_EQ(outcome.underruns, history.underruns);
  // Never told more often than the device starved.
  EXPECT_LE(outcome.underruns, outcome.starvations);
  if (history.lost_after) {
    ASSERT_TRUE(outcome.lost_at.has_value());
    EXPECT_GE(*outcome.lost_at, history.stops_at + *history.lost_after);
    EXPECT_LT(*outcome.lost_at, history.stops_at + *history.lost_after + wait_slice);
  } else {
    EXPECT_FALSE(outcome.lost_at.has_value()) << "lost at " << outcome.lost_at->count() << " us";
    EXPECT_EQ(outcome.starvations_at_end, 0);
    EXPECT_EQ(outcome.deepest_at_end, history.deepest_at_end);
  }
}

// Every wake 10 ms late (or `lateness`) for half a second from 2 s on.
History with_burst(History history, Duration lateness = 10ms) {
  history.late_from = 2s;
  history.late_for = 500ms;
  history.lateness = lateness;
  return history;
}

// A server's first take, before the pacing has seen how much it takes, empties our side: told
// as one underrun, and the take is known from then on.
INSTANTIATE_TEST_SUITE_P(
    Pacing, DeviceHistory,
    testing::Values(
        History{.name = "AtRest", .length = 20s, .deepest_at_end = 512},
        History{.name = "ServerTakesAWholeGraphCycle",
                .length = 20s,
                .take = 256,
                .beyond = 256,
                .underruns = 1,
                .deepest_at_end = 640},
        // More ahead for each period the burst finds the device dry, until that covers it.
        with_burst(
            {.name = "BurstOfLateness", .length = 4s, .underruns = 2, .deepest_at_end = 768}),
        // Wakes 6 ms late: dry once, and a period more ahead covers it. What the device took
        // over each late wake is not one take, so our side keeps no more than the mark.
        with_burst(
            {.name = "LateWakesAreNoTake", .length = 4s, .underruns = 1, .deepest_at_end = 640},
            6ms),
        // The same burst, then quiet: back at the shallow mark a period per quiet spell.
        with_burst({.name = "SettlesBackAfterTenQuietSeconds",
                    .length = 50s,
                    .underruns = 2,
                    .deepest_at_end = 512}),
        // A card stops at once when a take empties our side, and is started over.
        with_burst({.name = "CardStartedOverAfterEachUnderrun",
                    .length = 4s,
                    .reports_xrun_after = 0s,
                    .underruns = 2,
                    .deepest_at_end = 768}),
        // A server's plugin tells of the underrun a moment after the look that saw it.
        with_burst({.name = "ServerTellsOfItsUnderrunLater",
                    .length = 4s,
                    .take = 256,
                    .beyond = 256,
                    .reports_xrun_after = 5ms,
                    .underruns = 6,
                    .deepest_at_end = 1280}),
        // A graph cycle that shortens: our side keeps no more than the new take needs, once
        // the underruns of learning the first take have settled.
        History{.name = "TakeShrinksWithTheGraphCycle",
                .length = 60s,
                .take = 512,
                .beyond = 256,
                .take_changes_at = 5s,
                .later_take = 256,
                .underruns = 3,
                .deepest_at_end = 640},
        // Jitter through a burst of lateness: each of its underruns told once, and no more
        // ahead than what the device took in one go.
        with_burst({.name = "JitterThroughABurst",
                    .length = 4s,
                    .jitter = 2ms,
                    .underruns = 3,
                    .deepest_at_end = 955},
                   9ms),
        with_burst({.name = "JitterThroughALongerBurst",
                    .length = 4s,
                    .jitter = 2ms,
                    .underruns = 6,
                    .deepest_at_end = 1467},
                   20ms),
        History{.name = "CardWithJitter",
                .length = 12s,
                .jitter = 2ms,
                .seed = 7,
                .reports_xrun_after = 0s,
                .underruns = 0,
                .deepest_at_end = 766},
        History{.name = "ServerWithJitter",
                .length = 12s,
                .take = 256,
                .beyond = 256,
                .jitter = 3ms,
                .seed = 11,
                .underruns = 1,
                .deepest_at_end = 1393},
        // Its stall looks like a server that holds its stream, an underrun, until it is lost.
        History{.name = "DeviceStopsTakingFrames",
                .length = 10s,
                .stops_at = 3s,
                .underruns = 1,
                .lost_after = 2s}),
    [](const auto& info) { return std::string(info.param.name); });

// Step by step, what the output is told at each look of a history told by hand. The steps
// are a millisecond apart unless a pause says otherwise.
struct Look {
  DeviceLook look;
  Do answer;
};
struct Restarted {};
struct Wrote {};
struct Pause {
  Duration length;
};
using Step = std::variant<Look, Restarted, Wrote, Pause>;

struct Steps {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Steps& steps, std::ostream* out) {
  *out << steps.name;
}

class StepByStep : public testing::TestWithParam<Steps> {};

TEST_P(StepByStep, AnswersEachLook) {
  Pacing pacing(geometry, Clock::time_point());
  Clock::time_point now;
  const std::vector<Step>& steps = GetParam().steps;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (const auto* look = std::get_if<Look>(&steps[i])) {
      EXPECT_EQ(pacing.next(look->look, now).what, look->answer) << "step " << i;
    } else if (std::holds_alternative<Restarted>(steps[i])) {
      pacing.restarted(true, now);
    } else if (std::holds_alternative<Wrote>(steps[i])) {
      pacing.wrote(geometry.period);
    } else {
      now += std::get<Pause>(steps[i]).length;
    }
    now += 1ms;
  }
}

constexpr std::int64_t none = 0;
const DeviceLook dry{geometry.buffer, true, none};
const DeviceLook started_over{geometry.buffer, false, std::nullopt};

// A look of a running device with `held` frames on our side, all of them ahead of the speaker.
DeviceLook running_with(std::size_t held) {
  return {geometry.buffer - held, true, static_cast<std::int64_t>(held)};
}

// Where the histories end, the mark shows in the answers: a device with `held` frames ahead
// gets another period while the mark is more than a period above them.
INSTANTIATE_TEST_SUITE_P(
    Pacing, StepByStep,
    testing::Values(
        // One starvation, seen both at a look and in the device's error, is one underrun;
        // each of the two asks for a period more ahead: 768.
        Steps{"OneUnderrunPerStarvation",
              {Look{dry, Do::count_underrun}, Restarted{},  // ran dry, and the device says so
               Look{started_over, Do::write}, Wrote{},      // started over: the same one
               Look{running_with(128), Do::write},          // fed again
               Look{running_with(640), Do::write}, Look{running_with(641), Do::sleep},
               Restarted{},  // a new underrun
               Look{started_over, Do::count_underrun},
               Look{dry, Do::write}}},  // not yet fed: the same one
        // A starvation that outlasts a period deepens the mark for each, and is one underrun.
        Steps{"EachDryPeriodDeepensTheMark",
              {Look{dry, Do::count_underrun}, Look{dry, Do::write}, Wrote{}, Look{dry, Do::write},
               Wrote{},  // what was written went at once: still dry
               Look{running_with(128), Do::write}, Look{running_with(640), Do::write},
               Look{running_with(641), Do::sleep}}},
        // A speaker with nothing ahead of it is dry though our side still holds frames (a
        // server's cycle came late).
        Steps{"NothingAheadOfTheSpeakerIsDry",
              {Look{{geometry.buffer - 256, true, 0}, Do::count_underrun},
               Look{{geometry.buffer - 256, true, 0}, Do::write}}},
        // What the device took while the thread was kept waiting is not one take: our side
        // keeps no more for it.
        Steps{
            "AFallOverALongWaitIsNoTake",
            {Look{running_with(1024), Do::sleep}, Pause{6ms}, Look{running_with(512), Do::sleep}}},
        // Over a short one it is: a take of 512 wants 640 on our side, whatever the mark.
        Steps{"AFallOverAShortWaitIsATake",
              {Look{running_with(1024), Do::sleep}, Look{running_with(512), Do::write}}},
        // A fall of more than half the buffer is a thread kept waiting, not one take: the take
        // counts as half the buffer, so 1400 on our side are enough.
        Steps{"ATakeIsAtMostHalfTheBuffer",
              {Look{running_with(1900), Do::sleep}, Look{running_with(500), Do::write},
               Look{running_with(1400), Do::sleep}}},
        // Room for exactly a period is room to write it; a frame less is not.
        Steps{"RoomForAPeriodIsWritten",
              {Look{{geometry.period, true, std::nullopt}, Do::write},
               Look{{geometry.period - 1, true, std::nullopt}, Do::wait}}},
        // Frames held but not taken for a whole buffer's time (42.67 ms) are a server holding
        // its stream: dry at the first look past it, not before.
        Steps{"HeldUntakenForABufferIsDry",
              {Look{running_with(512), Do::sleep}, Pause{40ms}, Look{running_with(512), Do::sleep},
               Look{running_with(512), Do::count_underrun}}},
        // A device that had none when last seen took what it had; however late the next look,
        // the frames written since are no stall.
        Steps{"FramesAfterNoneAreNoStall", {Pause{50ms}, Look{running_with(128), Do::write}}},
        // A look at a device started over ends no underrun: until a running look that is not
        // dry, it is still the one told.
        Steps{"AStartedOverLookEndsNoUnderrun",
              {Look{dry, Do::count_underrun}, Restarted{}, Look{started_over, Do::write},
               Look{dry, Do::write}}},
        // The mark, 768 after two dry periods, comes back a period after each quiet spell of
        // 10 s, counted from the last step back: at 640 it writes at 512 ahead, at 512 it
        // sleeps at 448.
        Steps{"GivesBackAPeriodPerQuietSpell",
              {Look{dry, Do::count_underrun}, Look{dry, Do::write}, Wrote{}, Look{dry, Do::write},
               Wrote{}, Pause{10500ms}, Look{running_with(512), Do::write},
               Look{running_with(512), Do::write}, Pause{10500ms},
               Look{running_with(448), Do::sleep}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sound server that ran dry may hold the stream until it has its prebuffer again, while the
// device goes on reporting a running stream with our frames in it. That is an underrun too, and
// the output must give the server more rather than wait for it.
TEST(Pacing, ServerHoldingItsStreamAfterRunningDry) {
  const DeviceLook held{geometry.buffer - 512, true, 511};
  Pacing pacing(geometry, Clock::time_point());
  Clock::time_point now;
  int underruns = 0;
  bool wrote = false;
  for (; now < Clock::time_point(100ms) && !wrote; now += 1ms) {
    const Do answer = pacing.next(held, now).what;
    ASSERT_NE(answer, Do::lost);
    underruns += answer == Do::count_underrun;
    wrote = answer == Do::write;
  }
  EXPECT_EQ(underruns, 1);
  EXPECT_TRUE(wrote) << "the output waits for a server that waits for it";
}

// PipeWire's ALSA plugin, once its server has gone, reports an underrun at every call and
// starts over at every restart, so the output never gets to a look: the restarts alone must
// tell it that the device has gone, 2 s after the last frame it took. A restart or two between
// looks, however slow, is no such device.
TEST(Pacing, ADeviceStartedOverAndOverWithoutTakingAFrameIsGivenUp) {
  Pacing pacing(geometry, Clock::time_point());
  Clock::time_point now;
  ASSERT_EQ(pacing.next(started_over, now).what, Do::write);
  pacing.wrote(geometry.period);
  now += 1ms;
  ASSERT_EQ(pacing.next(running_with(geometry.period), now).what, Do::write);
  const Clock::time_point last_look = now;
  EXPECT_TRUE(pacing.restarted(true, last_look + 3s)) << "one slow restart";
  EXPECT_TRUE(pacing.restarted(true, last_look + 3s)) << "two";
  EXPECT_FALSE(pacing.restarted(true, last_look + 3s)) << "three";
  pacing.next(started_over, last_look + 3s);
  for (now = last_look + 3s + 100ms; now < last_look + 5s; now += 100ms) {
    EXPECT_TRUE(pacing.restarted(true, now)) << (now - last_look).count() << " ns after the look";
  }
  EXPECT_FALSE(pacing.restarted(true, now));
}

}  // namespace
}  // namespace bass_test
