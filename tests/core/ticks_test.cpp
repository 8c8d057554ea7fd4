#include "controller_fixture.h"

namespace vardenkol::testing {
namespace {

TEST_F(ControllerTest, FailureInATickEndsOnlyThatTickWithOneBox) {
  ASSERT_TRUE(start());
  controller.ExtHW = true;
  window.sensors.fill(kMagenta);
  window.failingSensor = 3;
  port.incoming = "X\x01";

  tick();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0], (ShownBox{"Sensor square unreadable", std::nullopt, BoxIcon::None}));
  EXPECT_EQ(window.sensors[2], kRed) << "squares before the fault were painted";
  EXPECT_EQ(window.sensors[4], kMagenta) << "squares after it wait for the next tick";
  EXPECT_EQ(port.inputCount, 0) << "the frame step must not run after a failed step";

  window.failingSensor.reset();
  tick();
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(port.inputCount, 1);
  EXPECT_EQ(window.sensors[1], kGreen);
}

TEST_F(ControllerTest, FailureBoxStaysOpenWithoutStackingUntilOk) {
  ASSERT_TRUE(start());
  window.failingSensor = 0;

  for (int ticks = 0; ticks < 5; ++ticks) controller.Timer1_Timer();
  controller.Timer2_Timer();
  EXPECT_EQ(boxes.shown.size(), 1u) << "a lasting fault opens one box";

  boxes.pressOk();
  controller.Timer1_Timer();
  EXPECT_EQ(boxes.shown.size(), 2u) << "once closed, the next failure is shown again";
}

}  // namespace
}  // namespace vardenkol::testing
