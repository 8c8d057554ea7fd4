// The depth of the PulseAudio stream's target against histories of underruns and quiet
// spells. Each row's figures are exact, so that a change to a rule moves one of them;
// scripts/mutants makes sure of it.

#include "bass/linux/target_depth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace bass_test {
namespace {

using namespace std::chrono_literals;
using bass::TargetDepth;

// The depth starts at this target and never falls below it in the rows; sixteen times it, 4096, is
// the most they reach.
constexpr std::size_t floor_frames = 256;

struct Step {
  std::chrono::milliseconds at;
  bool underrun;                     // otherwise a request of the server's passed
  std::optional<std::size_t> asked;  // the new target, if any
  // This can stay above the target after a halving: at 11 s in the third history the target falls
  // to 512 while 1024 may still be held, and only the halving at 21 s brings it to 512.
  std::size_t held;                  // what the server may hold after it
};

struct History {
  const char* name;
  std::vector<Step> steps;
};

class TargetDepthTest : public testing::TestWithParam<History> {};

TEST_P(TargetDepthTest, AsksForTheExpectedTargets) {
  // Steps are offsets from a fixed time point, so a minute of history takes no real time and the
  // spells can be checked to the millisecond.
  const TargetDepth::Clock::time_point start{};
  // One depth lives through the whole history, so each step's figures depend on the steps before
  // it and their order matters.
  TargetDepth depth(floor_frames);
  for (const Step& step : GetParam().steps) {
    SCOPED_TRACE(testing::Message() << "at " << step.at.count() << " ms");
    const std::optional<std::size_t> asked =
        step.underrun ? depth.underran(start + step.at) : depth.passed(start + step.at);
    EXPECT_EQ(asked, step.asked);
    // A target that was asked for is in force at once; where none is expected, frames() stands for
    // itself.
    EXPECT_EQ(depth.frames(), step.asked.value_or(depth.frames()));
    EXPECT_EQ(depth.held_at_most(), step.held);
  }
}

constexpr bool underrun = true;
constexpr bool passed = false;

// A quiet spell lasts 10 s from the last underrun or halving, whichever is later. After an
// underrun at 1 s, 10999 ms asks for nothing, 11 s halves 1024 to 512, and 21 s halves it to 256,
// where it stays. In the last history 18 s is only 9 s after the second underrun, so the halving
// waits for 19 s.
INSTANTIATE_TEST_SUITE_P(Histories, TargetDepthTest,
                         testing::Values(History{"StaysAtTheFloorWithoutUnderruns",
                                                 {{0ms, passed, {}, 256}, {60s, passed, {}, 256}}},
                                         History{"DoublesAtEachUnderrunUpToSixteenTimes",
                                                 {{0ms, underrun, 512, 512},
                                                  {1ms, underrun, 1024, 1024},
                                                  {2ms, underrun, 2048, 2048},
                                                  {3ms, underrun, 4096, 4096},
                                                  {4ms, underrun, {}, 4096}}},
                                         History{"HalvesAfterEachQuietSpellDownToTheFloor",
                                                 {{0ms, underrun, 512, 512},
                                                  {1s, underrun, 1024, 1024},
                                                  {10999ms, passed, {}, 1024},
                                                  {11s, passed, 512, 1024},
                                                  {20999ms, passed, {}, 1024},
                                                  {21s, passed, 256, 512},
                                                  {60s, passed, {}, 512}}},
                                         History{"AnUnderrunStartsTheSpellAgain",
                                                 {{0ms, underrun, 512, 512},
                                                  {9s, underrun, 1024, 1024},
                                                  {18s, passed, {}, 1024},
                                                  {19s, passed, 512, 1024},
                                                  {25s, underrun, 1024, 1024},
                                                  {34s, passed, {}, 1024}}}),
                         [](const testing::TestParamInfo<History>& info) {
                           // GoogleTest makes this part of the test's name, so each must be unique
                           // and free of spaces and punctuation.
                           return info.param.name;
                         });

}  // namespace
}  // namespace bass_test
