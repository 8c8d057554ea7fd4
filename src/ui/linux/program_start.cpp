/*
 * Puts the controller's start-up, the window and its timers in order.
 */
#include "ui/linux/program_start.h"

namespace vardenkol {

void StartProgram(FrmSpeakers& window, Controller& controller) {
  controller.Form_Load();
  window.show();
  window.Timer1.start();
  window.Timer2.start();
}

}  // namespace vardenkol
