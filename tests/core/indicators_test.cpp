/*
 * Checks the colour of the sensor squares, first as a table of states and events on the indicators
 * alone, then through the controller's ticks. A colour combines two facts: green or red for a
 * channel that is silent, cyan or magenta for one that plays. The table test brings a square to
 * its starting colour by real events, applies one more, and compares both the stored colour and
 * the one painted in the window.
 */
#include "core/indicators.h"
#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

// The two pass events are the regular check whether a channel plays; the other four are one call
// each on the indicators.
enum class Event { PassPlaying, PassIdle, SensorStarts, SensorFree, Answered, NoInterface };

struct ColourCase {
  Colour current;
  Event event;
  Colour expected;
};

// Square 0 in every state, under every event that writes a colour; a frame's bit set on a
// playing channel writes none (the link's frame tests show it).
class IndicatorColours : public ::testing::TestWithParam<ColourCase> {
 protected:
  // Brings square 0 to this colour through the events that lead there.
  void reach(Colour colour) {
    // A new square is red, so red needs no event. Cyan takes two steps in this order: free makes
    // it green, and playing then turns green into cyan; from red, playing would give magenta.
    if (colour == kGreen || colour == kCyan) indicators.sensorFree(0);
    if (colour == kMagenta) indicators.sensorStarts(0);
    if (colour == kCyan) indicators.showPlaying(0, true);
    // Shows that the start was reached, since a wrong one could still end in the expected colour.
    ASSERT_EQ(indicators.colour(0), colour);
  }

  FakeWindow window;
  Indicators indicators{window};
};

TEST_P(IndicatorColours, FollowTheStateTable) {
  const auto [current, event, expected] = GetParam();
  reach(current);

  switch (event) {
    case Event::PassPlaying:
    case Event::PassIdle:
      indicators.showPlaying(0, event == Event::PassPlaying);
      break;
    case Event::SensorStarts:
      indicators.sensorStarts(0);
      break;
    case Event::SensorFree:
      indicators.sensorFree(0);
      break;
    case Event::Answered:
      indicators.interfaceFound();
      break;
    case Event::NoInterface:
      indicators.noInterface();
      break;
  }

  EXPECT_EQ(indicators.colour(0), expected);
  // The stored colour and the painted one can drift apart, so both are compared.
  EXPECT_EQ(window.sensors[0], expected) << "the square shows what is known";
}

constexpr Colour R = kRed, G = kGreen, M = kMagenta, C = kCyan;

// Four colours under six events give 24 rows. Only the pass depends on the current colour: playing
// turns red into magenta and green into cyan, and idle turns them back. The other events lead to
// one colour from anywhere: magenta for a sensor that starts, green for a free sensor or an
// answer, red without an interface.
INSTANTIATE_TEST_SUITE_P(
    StateTable, IndicatorColours,
    ::testing::Values(ColourCase{R, Event::PassPlaying, M}, ColourCase{G, Event::PassPlaying, C},
                      ColourCase{M, Event::PassPlaying, M}, ColourCase{C, Event::PassPlaying, C},
                      ColourCase{R, Event::PassIdle, R}, ColourCase{G, Event::PassIdle, G},
                      ColourCase{M, Event::PassIdle, R}, ColourCase{C, Event::PassIdle, G},
                      ColourCase{R, Event::SensorStarts, M}, ColourCase{G, Event::SensorStarts, M},
                      ColourCase{M, Event::SensorStarts, M}, ColourCase{C, Event::SensorStarts, M},
                      ColourCase{R, Event::SensorFree, G}, ColourCase{G, Event::SensorFree, G},
                      ColourCase{M, Event::SensorFree, G}, ColourCase{C, Event::SensorFree, G},
                      ColourCase{R, Event::Answered, G}, ColourCase{G, Event::Answered, G},
                      ColourCase{M, Event::Answered, G}, ColourCase{C, Event::Answered, G},
                      ColourCase{R, Event::NoInterface, R}, ColourCase{G, Event::NoInterface, R},
                      ColourCase{M, Event::NoInterface, R}, ColourCase{C, Event::NoInterface, R}));

TEST_F(ControllerTest, PassPaintsEverySquareAndSeesTheChannelTheSequenceJustStarted) {
  settings.fields = {{makeSound("tone.wav"), " ", makeSound("three.wav")}};
  ASSERT_TRUE(start());
  connect();
  // Channel 2 already plays before the tick, while channel 0 is started by the test run within it.
  // Square 0 is cyan below only if the painting comes after that start.
  controller.Command1_Click(2);
  window.sensors.fill(0x123456);  // shows which squares the pass paints

  tick();

  EXPECT_EQ(window.sensors, (std::array<Colour, kChannelCount>{kCyan, kGreen, kCyan, kGreen, kGreen,
                                                               kGreen, kGreen, kGreen}));
}

TEST_F(ControllerTest, WithoutAnInterfaceEverySquareIsRedAndMagentaWhileItsChannelPlays) {
  settings.fields = {{makeSound("tone.wav")}};
  ASSERT_TRUE(start());
  window.sensors.fill(0x123456);

  tick();
  // No handshake took place, so the ground colour is still red and playing shows as magenta, not
  // cyan.
  EXPECT_EQ(window.sensors[0], kMagenta) << "the test run's first channel";
  for (int channel = 1; channel < kChannelCount; ++channel)
    EXPECT_EQ(window.sensors[channel], kRed);
  // The square follows at the next pass, which finds the channel idle.
  endTestRun();
  tick();
  EXPECT_EQ(window.sensors[0], kRed);
}

}  // namespace
}  // namespace vardenkol::testing
