#pragma once

#include "core/controller.h"
#include "ui/linux/frm_speakers.h"

namespace vardenkol {

// Binds every click, both timers and the window's unloading to the controller's entry points.
void ConnectEvents(FrmSpeakers& window, Controller& controller);

}  // namespace vardenkol
