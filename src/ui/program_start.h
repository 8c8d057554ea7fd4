#pragma once

#include "core/controller.h"
#include "ui/window_events.h"

namespace vardenkol {

// How main puts a front end's window and the controller together. `FrontEnd` has
// setEvents(WindowEvents), show() and startTimers().

template <typename FrontEnd>
void ConnectEvents(FrontEnd& window, Controller& controller) {
  window.setEvents(ControllerEvents(controller));
}

// Runs the start-up, then shows the window, then starts the two ticks, so that no tick runs
// inside the start-up's own boxes. A fatal start-up check ends the program before the show.
template <typename FrontEnd>
void StartProgram(FrontEnd& window, Controller& controller) {
  controller.Form_Load();
  window.show();
  window.startTimers();
}

}  // namespace vardenkol
