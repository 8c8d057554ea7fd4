#pragma once

#include "core/event_pump.h"

namespace vardenkol {

class WinSpeakersWindow;

// The thread's message loop: the steady clock, waits that sleep until a message comes,
// and the keyboard's walk through the window's controls.
class WinEventPump : public EventPump {
 public:
  explicit WinEventPump(WinSpeakersWindow& window) : window_(window) {}

  std::chrono::steady_clock::time_point now() override;
  // The window's posted tasks wait meanwhile: this runs inside a handler.
  void processEvents(std::chrono::milliseconds limit) override;
  // The program's own loop; the process ends from inside a handler.
  [[noreturn]] void run();

 private:
  void dispatchPending();

  WinSpeakersWindow& window_;
};

}  // namespace vardenkol
