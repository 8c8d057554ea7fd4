#pragma once

#include <functional>

namespace vardenkol {

class Controller;

// What the window's events call: the clicks, the two ticks, the window closing and the
// session ending. Each front end says which of its controls raises which; each runs on the
// window's thread.
struct WindowEvents {
  std::function<void(int channel)> openClicked;
  std::function<void(int channel)> testClicked;
  std::function<void()> testRunClicked;
  std::function<void()> saveClicked;
  std::function<void()> timer1;
  std::function<void()> timer2;
  std::function<void()> closing;
  std::function<void()> sessionEnding;
};

// Each event bound to the controller's entry point for it.
WindowEvents ControllerEvents(Controller& controller);

}  // namespace vardenkol
