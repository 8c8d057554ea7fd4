#pragma once

#include <windows.h>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/channel_count.h"
#include "core/window.h"
#include "layout/window_layout.h"
#include "ui/window_events.h"

namespace vardenkol {

// The program's one window on Win32, built from its layout: every control a direct child
// of the main window, with the control ID of its place in the layout. Its size is fixed and
// follows the DPI of the monitor it is on. It is created hidden; the caller shows it and
// starts the timers once the start-up has run.
class WinSpeakersWindow : public Window {
 public:
  explicit WinSpeakersWindow(HINSTANCE instance);
  ~WinSpeakersWindow() override;
  WinSpeakersWindow(const WinSpeakersWindow&) = delete;
  WinSpeakersWindow& operator=(const WinSpeakersWindow&) = delete;

  void setEvents(WindowEvents events) { events_ = std::move(events); }
  // Centred on the work area the first time, with the first open button focused.
  void show();
  void startTimers();

  HWND handle() const { return window_; }
  // The owner of a box: the window once it is shown, before that none.
  HWND boxOwner() const;

  // Runs `task` from the message loop, later: never inside a wait that processes events
  // (the handshake's), so that a box it opens holds up no handler.
  void post(std::function<void()> task);
  // While held, posted tasks wait; the last release lets them run.
  void holdPosted() { ++postedHeld_; }
  void releasePosted();

  void setOpenCaption(int channel, const std::string& caption) override;
  void setSensorColour(int channel, Colour colour) override;
  void setStatus(const std::string& text) override;
  void* nativeHandle() override { return window_; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

  void createControls(HINSTANCE instance);
  // Puts every control at its place and gives it its font at `dpi`.
  void placeControls(int dpi);
  void stackInFocusOrder();
  HFONT fontFor(const layout::Font& font, int dpi);
  void clicked(int controlId);
  // Runs a timer's handler unless it is running already, down the stack: a box or a wait
  // inside it processes messages, and a timer's tick does not nest in itself.
  void tick(UINT_PTR timer);
  void runPosted();
  void repaintBehind(HWND control);

  HWND window_ = nullptr;
  WindowEvents events_;
  std::vector<HWND> controls_;  // in the order of the layout
  std::array<HWND, kChannelCount> btnOpen_{};
  std::array<std::wstring, kChannelCount> openCaptions_;  // whole, however much of each shows
  std::array<HWND, kChannelCount> Sensor_{};
  HWND Status_ = nullptr;
  std::vector<HWND> seeThrough_;  // labels without a background of their own
  std::map<std::pair<double, bool>, HFONT> fonts_;
  HWND focused_ = nullptr;  // the control that gets the focus back with the window
  bool shown_ = false;
  std::map<UINT_PTR, bool> ticking_;
  std::deque<std::function<void()>> posted_;
  int postedHeld_ = 0;
};

}  // namespace vardenkol
