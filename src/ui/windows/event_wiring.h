#pragma once

#include "core/controller.h"
#include "ui/windows/win_window.h"

namespace vardenkol {

// Binds every click, both timers, the window's closing and the session's end to the
// controller's entry points.
void ConnectEvents(WinSpeakersWindow& window, Controller& controller);

}  // namespace vardenkol
