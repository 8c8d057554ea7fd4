/*
 * Runs the window's message loop, either for good or for one bounded wait inside a handler. Both
 * sleep until a message comes and then empty the queue.
 */
#include "ui/windows/win_event_pump.h"

#include <windows.h>

#include <algorithm>

#include "ui/windows/win_window.h"

namespace vardenkol {
namespace {

void WaitForMessage(DWORD milliseconds) {
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace

std::chrono::steady_clock::time_point WinEventPump::now() {
  return std::chrono::steady_clock::now();
}

void WinEventPump::processEvents(std::chrono::milliseconds limit) {
  window_.holdPosted();
  struct Release {
    // The destructor lifts the hold even when a handler throws.
    WinSpeakersWindow& window;
    ~Release() { window.releasePosted(); }
  } release{window_};
  // A negative limit becomes zero; cast unclamped, it would turn into a very long wait.
  WaitForMessage(static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(limit.count(), 0)));
  dispatchPending();
}

void WinEventPump::run() {
  for (;;) {
    WaitForMessage(INFINITE);
    dispatchPending();
  }
}

void WinEventPump::dispatchPending() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Nothing asks the loop to end: the process ends from the shutdown.
    if (message.message == WM_QUIT) continue;
    // A message handled here has already been dispatched, so it must not go on below.
    if (IsDialogMessageW(window_.handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace vardenkol
