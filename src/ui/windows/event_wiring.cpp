#include "ui/windows/event_wiring.h"

namespace vardenkol {

void ConnectEvents(WinSpeakersWindow& window, Controller& controller) {
  window.connect({
      .openClicked = [&controller](int channel) { controller.btnOpen_Click(channel); },
      .testClicked = [&controller](int channel) { controller.Command1_Click(channel); },
      .testRunClicked = [&controller] { controller.test_Click(); },
      .saveClicked = [&controller] { controller.Opslaan_Click(); },
      .timer1 = [&controller] { controller.Timer1_Timer(); },
      .timer2 = [&controller] { controller.Timer2_Timer(); },
      .closing = [&controller] { controller.Form_Unload(); },
      // The same shutdown as closing the window, also while a box waits for OK.
      .sessionEnding = [&controller] { controller.Shutdown("the Windows session ends"); },
  });
}

}  // namespace vardenkol
