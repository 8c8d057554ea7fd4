#include "ui/window_events.h"

#include "core/controller.h"

namespace vardenkol {

WindowEvents ControllerEvents(Controller& controller) {
  return {
      .openClicked = [&controller](int channel) { controller.btnOpen_Click(channel); },
      .testClicked = [&controller](int channel) { controller.Command1_Click(channel); },
      .testRunClicked = [&controller] { controller.test_Click(); },
      .saveClicked = [&controller] { controller.Opslaan_Click(); },
      .timer1 = [&controller] { controller.Timer1_Timer(); },
      .timer2 = [&controller] { controller.Timer2_Timer(); },
      .closing = [&controller] { controller.Form_Unload(); },
      // The same shutdown as closing the window, also while a box waits for OK. Only Windows
      // tells the window; on Linux the session's end comes as a stop signal.
      .sessionEnding = [&controller] { controller.Shutdown("the Windows session ends"); },
  };
}

}  // namespace vardenkol
