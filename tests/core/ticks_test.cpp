/*
 * Shows what an audio fault does to the controller's timer ticks. Setting audio.unanswered to a
 * channel makes calls for it fail; the message boxes, the painted squares and the number of port
 * reads then tell how far a tick got and whether the next one recovers.
 */
#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

TEST_F(ControllerTest, FailureInATickEndsOnlyThatTickWithOneBox) {
  settings.fields = {{makeSound("a.wav"), makeSound("b.wav"), makeSound("c.wav"),
                      makeSound("d.wav"), makeSound("e.wav")}};
  // Keeps channel 0 playing through all the ticks below, so its square stays cyan and the test run
  // does not move on to channels 1 and 2.
  audio.lengthInTicks[directory / "a.wav"] = 100;
  ASSERT_TRUE(start());
  connect();
  controller.Command1_Click(4);
  tick();  // the test run plays channel 0; square 4 cyan
  ASSERT_EQ(controller.indicators().colour(4), kCyan);
  audio.unanswered = controller.channels().Chan(3);
  // Bit 0 set, bit 4 clear: the frame waits unread through the failing tick and is taken in the
  // one after.
  port.incoming = "X\x01";
  window.sensors.fill(0x123456);  // shows which squares the tick paints
  const int reads = port.inputCount;

  tick();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0],
            (ShownBox{"De geluidskaart reageert niet.", std::nullopt, BoxIcon::None}));
  EXPECT_EQ(window.sensors,
            (std::array<Colour, kChannelCount>{kCyan, kGreen, kGreen, 0x123456, 0x123456, 0x123456,
                                               0x123456, 0x123456}))
      << "squares before the fault were painted, those after it wait for the next tick";
  EXPECT_EQ(port.inputCount, reads) << "the frame step must not run after a failed step";

  audio.unanswered.reset();
  tick();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(port.inputCount, reads + 1);
  EXPECT_EQ(window.sensors[4], kGreen) << "the frame's clear bit, though channel 4 plays";
  EXPECT_EQ(window.sensors[0], kCyan) << "a set bit leaves the square of a playing channel";
}

TEST_F(ControllerTest, FailureBoxStaysOpenWithoutStackingUntilOk) {
  settings.fields = {{makeSound("a.wav")}};
  ASSERT_TRUE(start());
  audio.unanswered = controller.channels().Chan(0);

  for (int ticks = 0; ticks < 5; ++ticks) controller.Timer1_Timer();
  // Both timers share the one open box: five ticks of the first and one of the second add up to a
  // single message.
  controller.Timer2_Timer();
  EXPECT_EQ(boxes.shown.size(), 1u) << "a lasting fault opens one box";

  boxes.pressOk();
  controller.Timer1_Timer();
  EXPECT_EQ(boxes.shown.size(), 2u) << "once closed, the next failure is shown again";
}

}  // namespace
}  // namespace vardenkol::testing
