#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

enum class Event { PassPlaying, PassIdle, FrameSetIdle, FrameSetPlaying, FrameClear, Answered };

struct ColourCase {
  Colour current;
  Event event;
  Colour expected;
  bool starts;
};

// Square 0 in every state, under every event that writes a colour.
class IndicatorColours : public ControllerTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(IndicatorColours, FollowTheStateTable) {
  const auto [current, event, expected, starts] = GetParam();
  settings.fields = {{makeSound("tone.wav")}};
  audio.lengthInTicks[directory / "tone.wav"] = 100;
  ASSERT_TRUE(start());
  controller.Running = true;  // no test run
  const bool playingBefore =
      event == Event::PassPlaying || event == Event::FrameSetPlaying || event == Event::Answered;
  if (playingBefore) controller.PlayChannel(0);
  window.sensors[0] = current;
  const auto startsBefore = audio.started.size();

  switch (event) {
    case Event::PassPlaying:
    case Event::PassIdle:
      controller.IndicatorPass();
      break;
    case Event::FrameSetIdle:
    case Event::FrameSetPlaying:
    case Event::FrameClear:
      controller.ExtHW = true;
      port.setPortOpen(true);
      port.incoming = std::string("X") + (event == Event::FrameClear ? '\x00' : '\x01');
      controller.FrameStep();
      break;
    case Event::Answered:
      port.incoming = "Yes";
      controller.HandshakeAttempt();
      break;
  }

  EXPECT_EQ(window.sensors[0], expected);
  EXPECT_EQ(audio.started.size() > startsBefore, starts);
}

constexpr Colour R = kRed, G = kGreen, M = kMagenta, C = kCyan;

INSTANTIATE_TEST_SUITE_P(
    StateTable, IndicatorColours,
    ::testing::Values(
        ColourCase{R, Event::PassPlaying, M, false}, ColourCase{G, Event::PassPlaying, C, false},
        ColourCase{M, Event::PassPlaying, M, false}, ColourCase{C, Event::PassPlaying, C, false},
        ColourCase{R, Event::PassIdle, R, false}, ColourCase{G, Event::PassIdle, G, false},
        ColourCase{M, Event::PassIdle, R, false}, ColourCase{C, Event::PassIdle, G, false},
        ColourCase{R, Event::FrameSetIdle, M, true}, ColourCase{G, Event::FrameSetIdle, M, true},
        ColourCase{M, Event::FrameSetIdle, M, true}, ColourCase{C, Event::FrameSetIdle, M, true},
        ColourCase{R, Event::FrameSetPlaying, R, false},
        ColourCase{G, Event::FrameSetPlaying, G, false},
        ColourCase{M, Event::FrameSetPlaying, M, false},
        ColourCase{C, Event::FrameSetPlaying, C, false}, ColourCase{R, Event::FrameClear, G, false},
        ColourCase{G, Event::FrameClear, G, false}, ColourCase{M, Event::FrameClear, G, false},
        ColourCase{C, Event::FrameClear, G, false}, ColourCase{R, Event::Answered, G, false},
        ColourCase{G, Event::Answered, G, false}, ColourCase{M, Event::Answered, G, false},
        ColourCase{C, Event::Answered, G, false}));

TEST_F(ControllerTest, PassSetsEverySquareAndSeesTheChannelTheSequenceJustStarted) {
  settings.fields = {{makeSound("tone.wav")}};
  ASSERT_TRUE(start());
  window.sensors = {kGreen, kCyan, kMagenta, kRed, 0x123456, kGreen, kCyan, kRed};

  tick();

  EXPECT_EQ(window.sensors, (std::array<Colour, kChannelCount>{kCyan, kGreen, kRed, kRed, kRed,
                                                               kGreen, kGreen, kRed}));
}

}  // namespace
}  // namespace vardenkol::testing
