/*
 * Checks the test run, which plays the channels in order after start-up or test_Click. It moves on
 * in the first tick in which the current channel is quiet, so with three-tick sounds channel n
 * starts in tick 1 + 3n. TestSequence records each start as a pair of tick and channel. Running()
 * is false while the walk is under way and true once channel 7 has had its turn.
 */
#include <gmock/gmock.h>

#include <algorithm>

#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// Start-ups with sounds of three ticks on every channel, and a log of which channel
// started from its beginning in which tick.
class TestSequence : public ControllerTest {
 protected:
  void startWithSounds(int count = kChannelCount) {
    std::vector<std::string> fields;
    // Channels from count upwards get no field, so a count of 0 gives a run without sounds.
    for (int channel = 0; channel < count; ++channel) {
      fields.push_back(makeSound("tone" + std::to_string(channel) + ".wav"));
    }
    settings.fields = fields;
    ASSERT_TRUE(start());
  }

  // Runs `count` ticks and returns the (tick, channel) of every start in them.
  std::vector<std::pair<int, int>> run(int count) {
    std::vector<std::pair<int, int>> starts;
    for (int t = 0; t < count; ++t) {
      ++ticks_;
      // Handles added after this point were started by this tick; Chan() turns them back into
      // channel numbers.
      const auto before = audio.started.size();
      tick();
      for (auto i = before; i < audio.started.size(); ++i) {
        for (int channel = 0; channel < kChannelCount; ++channel) {
          if (controller.channels().Chan(channel) == audio.started[i])
            starts.emplace_back(ticks_, channel);
        }
      }
    }
    return starts;
  }

 private:
  // Counts on from one run() call to the next, so the pairs give ticks since start-up.
  int ticks_ = 0;
};

TEST_F(TestSequence, RunAfterStartUpWalksTheChannelsInOrder) {
  startWithSounds();

  // Channel 6 starts in tick 19 and is quiet in tick 22, so 21 ticks stop just short of channel 7.
  const auto starts = run(21);
  EXPECT_FALSE(controller.testRun().Running())
      << "the run ends only in the tick that starts channel 7";
  const auto last = run(1);

  // Each sound plays three ticks; the next starts in the first tick it is quiet.
  EXPECT_THAT(starts, ElementsAre(Pair(1, 0), Pair(4, 1), Pair(7, 2), Pair(10, 3), Pair(13, 4),
                                  Pair(16, 5), Pair(19, 6)));
  EXPECT_THAT(last, ElementsAre(Pair(22, 7)));
  EXPECT_TRUE(controller.testRun().Running());
  EXPECT_EQ(controller.testRun().SeqChannel(), -1);
  EXPECT_TRUE(run(30).empty());
}

TEST_F(TestSequence, RunWithoutSoundsTakesEightTicks) {
  startWithSounds(0);

  // An empty channel uses up one tick, so the eighth tick deals with channel 7 and ends the run.
  run(7);
  EXPECT_FALSE(controller.testRun().Running());
  EXPECT_EQ(controller.testRun().SeqChannel(), 6);
  run(1);
  EXPECT_TRUE(controller.testRun().Running());
}

TEST_F(TestSequence, TestKanalenMakesOneRunDueWhateverTheCount) {
  startWithSounds();
  // Channel 0 starts within these two ticks, which leaves seven starts for the rest of the run.
  run(2);
  controller.test_Click();
  controller.test_Click();
  EXPECT_EQ(run(40).size(), 7u) << "presses during a run neither restart nor double it";

  controller.test_Click();
  controller.test_Click();
  const auto again = run(40);
  ASSERT_EQ(again.size(), 8u);
  EXPECT_EQ(again.front().second, 0);
}

TEST_F(TestSequence, TestKanalenDuringARunLetsItGoOnWhereItIs) {
  startWithSounds();
  run(5);  // Kanaal 2 plays, Kanaal 1 has ended
  controller.test_Click();

  EXPECT_THAT(run(40), ElementsAre(Pair(7, 2), Pair(10, 3), Pair(13, 4), Pair(16, 5), Pair(19, 6),
                                   Pair(22, 7)));
}

TEST_F(TestSequence, NewRunStartsAlongsideTheLastChannelStillPlaying) {
  startWithSounds();
  // Channel 7 starts in tick 22 and plays three ticks, so the new run's first start in tick 23
  // overlaps it.
  run(22);
  ASSERT_TRUE(playing(7));

  controller.test_Click();
  const auto starts = run(1);

  EXPECT_THAT(starts, ElementsAre(Pair(23, 0)));
  EXPECT_TRUE(playing(7));
}

TEST_F(TestSequence, WaitsForAChannelThatASensorStartedWithoutRestartingIt) {
  // Begun before tick 1, twelve ticks keep channel 3 busy up to tick 12. The run reaches it in
  // tick 10, starts nothing, and goes on to channel 4 in tick 13.
  audio.lengthInTicks[directory / "tone3.wav"] = 12;
  startWithSounds();
  controller.Command1_Click(3);  // as a sensor frame would, before the run reaches it

  const auto starts = run(30);

  EXPECT_THAT(starts, ElementsAre(Pair(1, 0), Pair(4, 1), Pair(7, 2), Pair(13, 4), Pair(16, 5),
                                  Pair(19, 6), Pair(22, 7)))
      << "channel 3 is not restarted, and channel 4 waits for its end";
  EXPECT_EQ(std::count(audio.started.begin(), audio.started.end(), controller.channels().Chan(3)),
            1);
}

TEST_F(TestSequence, NoRunAfterAStartUpThatStoppedEarly) {
  // The loading stops at channel 1, which rules out a test run, but channel 0 was loaded before
  // that and can still be played.
  settings.fields = {{makeSound("a.wav"), makeSound("broken.wav"), makeSound("c.wav")}};
  audio.refusedPaths = {(directory / "broken.wav").string()};
  ASSERT_TRUE(start());
  ASSERT_FALSE(controller.initialised());

  controller.test_Click();
  EXPECT_TRUE(run(20).empty());

  controller.Command1_Click(0);
  EXPECT_TRUE(playing(0)) << "the Test buttons still work";
}

TEST_F(TestSequence, TestButtonDoesNotRestartAPlayingChannel) {
  startWithSounds();
  controller.Command1_Click(5);
  // One tick is too short for the sound to end, and the run's own turn for channel 5 is still far
  // off.
  run(1);
  controller.Command1_Click(5);
  EXPECT_EQ(std::count(audio.started.begin(), audio.started.end(), controller.channels().Chan(5)),
            1);
}

}  // namespace
}  // namespace vardenkol::testing
