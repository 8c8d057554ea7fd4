#pragma once

#include "core/controller.h"
#include "ui/linux/frm_speakers.h"

namespace vardenkol {

// Runs the start-up, then shows the window, then starts the two ticks, so that no tick runs
// inside the start-up's own boxes. A fatal start-up check ends the program before the show.
void StartProgram(FrmSpeakers& window, Controller& controller);

}  // namespace vardenkol
