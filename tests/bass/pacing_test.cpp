// The output's pacing against device histories played on simulated time: a device that takes
// frames from our side at its own pace, and an output thread that does what the pacing says.

#include "bass/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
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

Duration time_of(std::size_t frames) {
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
  // Each wake of the output thread in [late_from, late_from + late_for) comes `lateness` late.
  Duration late_from = never;
  Duration late_for{0};
  Duration lateness{0};
  // What must come of it.
  int fewest_underruns = 0;
  int most_underruns = 0;
  std::size_t deepest_at_end = geometry.queued;  // frames ahead in the last second, at most
  std::optional<Duration> lost_within{};         // of stops_at
};

void PrintTo(const History& history, std::ostream* out) {
  *out << history.name;
}

struct Outcome {
  int underruns = 0;
  // Takes that left our side empty (what ALSA calls an xrun, though a server may still hold
  // frames beyond it), those between two writes counted once.
  int starvations = 0;
  int starvations_at_end = 0;
  std::size_t deepest_at_end = 0;
  std::optional<Duration> lost_at;
  std::int64_t looks = 0;
};

Outcome play(const History& history) {
  const Clock::time_point start;
  Pacing pacing(geometry, start);
  Outcome outcome;
  Duration now{0};
  std::size_t held = 0;
  bool running = false;
  bool starving = false;
  Duration next_take = never;
  const auto take_at = [&](Duration when) {
    return when >= history.take_changes_at ? history.later_take : history.take;
  };
  const auto at_end = [&] { return now >= history.length - 1s; };
  const auto pass_to = [&](Duration until) {
    for (; next_take <= until && next_take < history.stops_at;
         next_take += time_of(take_at(next_take))) {
      const bool short_now = held <= take_at(next_take);
      if (short_now && !starving) {
        ++outcome.starvations;
        if (at_end()) ++outcome.starvations_at_end;
        starving = true;
      }
      held -= std::min(held, take_at(next_take));
    }
    // A device that stops taking starves the speaker of what it still holds.
    if (until >= history.stops_at && now < history.stops_at && !starving) ++outcome.starvations;
    now = until;
  };
  const auto lateness = [&] {
    const bool late = now >= history.late_from && now < history.late_from + history.late_for;
    return late ? history.lateness : Duration(0);
  };

  while (now < history.length) {
    DeviceLook look{geometry.buffer - held, running, std::nullopt};
    if (running) look.delay = static_cast<std::int64_t>(held + history.beyond);
    if (at_end()) outcome.deepest_at_end = std::max(outcome.deepest_at_end, held + history.beyond);
    const PacingAnswer answer = pacing.next(look, start + now);
    ++outcome.looks;
    switch (answer.what) {
      case Do::write:
        held += geometry.period;
        pacing.wrote(geometry.period);
        starving = false;
        if (!running) next_take = now + time_of(take_at(now));
        running = true;
        pass_to(now + 20us);  // the mix's own time
        break;
      case Do::sleep:
        pass_to(now + answer.nap + lateness());
        break;
      case Do::wait: {
        // Until the next take, or a wait's slice once the device takes no more.
        const Duration woken = next_take < history.stops_at ? next_take : never;
        pass_to(std::min(woken, now + 100ms) + lateness());
        break;
      }
      case Do::count_underrun:
        // Time stands still meanwhile: a pacing that only counted would never end.
        if (++outcome.underruns > 100) return outcome;
        break;
      case Do::lost:
        outcome.lost_at = now;
        return outcome;
    }
  }
  return outcome;
}

class DeviceHistory : public testing::TestWithParam<History> {};

TEST_P(DeviceHistory, KeepsTheDeviceFedAndShallow) {
  const History& history = GetParam();
  const Outcome outcome = play(history);
  // Each look is a call into a server's plugin from a real-time thread: one look that writes a
  // period and one that naps until the next is due, never a poll.
  const auto periods = history.length / time_of(geometry.period);
  EXPECT_LE(outcome.looks, 2 * periods + 10);
  EXPECT_GE(outcome.underruns, history.fewest_underruns);
  EXPECT_LE(outcome.underruns, history.most_underruns);
  // Never told more often than the device starved.
  EXPECT_LE(outcome.underruns, outcome.starvations);
  EXPECT_EQ(outcome.starvations_at_end, 0);
  if (history.lost_within) {
    ASSERT_TRUE(outcome.lost_at.has_value());
    EXPECT_GE(*outcome.lost_at, history.stops_at);
    EXPECT_LE(*outcome.lost_at, history.stops_at + *history.lost_within);
  } else {
    EXPECT_FALSE(outcome.lost_at.has_value()) << "lost at " << outcome.lost_at->count() << " us";
    EXPECT_LE(outcome.deepest_at_end, history.deepest_at_end);
  }
}

// A server's first take, before the pacing has seen how much it takes, empties our side: told
// as one underrun, and the take is known from then on.
INSTANTIATE_TEST_SUITE_P(
    Pacing, DeviceHistory,
    testing::Values(
        History{.name = "AtRest", .length = 20s},
        History{.name = "ServerTakesAWholeGraphCycle",
                .length = 20s,
                .take = 256,
                .beyond = 256,
                .most_underruns = 1,
                .deepest_at_end = 256 + 2 * geometry.period + 256},
        // Every wake 10 ms late for half a second: more ahead after each underrun, until
        // that covers the lateness.
        History{.name = "BurstOfLateness",
                .length = 4s,
                .late_from = 2s,
                .late_for = 500ms,
                .lateness = 10ms,
                .fewest_underruns = 1,
                .most_underruns = 4,
                .deepest_at_end = geometry.buffer},
        // The same burst, then quiet: back at the shallow mark a period per quiet spell.
        History{.name = "SettlesBackAfterTenQuietSeconds",
                .length = 50s,
                .late_from = 2s,
                .late_for = 500ms,
                .lateness = 10ms,
                .fewest_underruns = 1,
                .most_underruns = 4},
        // A graph cycle that shortens: our side keeps no more than the new take needs, once
        // the underruns of learning the first take have settled.
        History{.name = "TakeShrinksWithTheGraphCycle",
                .length = 60s,
                .take = 512,
                .beyond = 256,
                .take_changes_at = 5s,
                .later_take = 256,
                .most_underruns = 3,
                .deepest_at_end = 256 + 2 * geometry.period + 256},
        // Its stall looks like a server that holds its stream, an underrun, until it is lost.
        History{.name = "DeviceStopsTakingFrames",
                .length = 10s,
                .stops_at = 3s,
                .most_underruns = 1,
                .lost_within = 2s + 200ms}),
    [](const auto& info) { return std::string(info.param.name); });

// One starvation, seen both at a look and in the device's error, is one underrun.
TEST(Pacing, OneUnderrunPerStarvation) {
  struct Look {
    DeviceLook look;
    Do answer;
  };
  struct Restarted {};
  struct Wrote {};
  using Step = std::variant<Look, Restarted, Wrote>;
  const std::int64_t none = 0;
  const std::vector<Step> steps = {
      Look{{geometry.buffer, true, none}, Do::count_underrun},  // ran dry
      Restarted{},                                              // and the device says so too
      Look{{geometry.buffer, false, std::nullopt}, Do::write},  // started over: still the same
      Wrote{},                                                  //
      Look{{geometry.buffer - 128, true, 128}, Do::write},      // fed again
      Restarted{},                                              // a new underrun
      Look{{geometry.buffer, false, std::nullopt}, Do::count_underrun},
      Look{{geometry.buffer, true, none}, Do::write},  // not yet fed: the same one
  };
  Pacing pacing(geometry, Clock::time_point());
  Clock::time_point now;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (const auto* look = std::get_if<Look>(&steps[i])) {
      EXPECT_EQ(pacing.next(look->look, now).what, look->answer) << "step " << i;
    } else if (std::holds_alternative<Restarted>(steps[i])) {
      pacing.restarted(true);
    } else {
      pacing.wrote(geometry.period);
    }
    now += 1ms;
  }
}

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

}  // namespace
}  // namespace bass_test
