/*
 * Builds the main window from the layout table and turns its Win32 messages into calls on the
 * connected events. The constructor creates the controls, places them for the window's DPI and
 * stacks them for the tab key; a DPI change repeats the placing alone. Controls are kept in the
 * layout's order, so an index into the layout also finds the handle and, with an offset, the
 * control ID. Handlers may run nested message loops, so ticks and posted tasks are guarded against
 * being entered again.
 */
#include "ui/windows/win_window.h"

#include <algorithm>
#include <cmath>

#include "core/failure.h"
#include "text/windows/code_page.h"
#include "ui/windows/colour_square.h"
#include "ui/windows/control_ids.h"
#include "ui/windows/dpi_scale.h"
#include "ui/windows/name_end.h"

namespace vardenkol {
namespace {

// A fixed single border: minimise and close, no maximise, no resize. Its children are not
// clipped out of its background: a frame draws only its line and caption over it.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr UINT kRunPostedMessage = WM_APP + 1;
constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED, Windows 8.1 and later
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT_PTR kTimer2 = 2;

struct ControlClass {
  const wchar_t* name;
  DWORD style;
};

ControlClass ClassOf(layout::Role role) {
  switch (role) {
    case layout::Role::ChannelFrame:
    case layout::Role::Frame:
      // Unclipped by what it holds, so that its line shows through a label that reaches it.
      return {L"BUTTON", BS_GROUPBOX};
    case layout::Role::OpenButton:
    case layout::Role::TestButton:
    case layout::Role::TestRunButton:
    case layout::Role::SaveButton:
      return {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP | WS_CLIPSIBLINGS};
    case layout::Role::Square:
      return {kColourSquareClass, WS_CLIPSIBLINGS};
    case layout::Role::Status:
    case layout::Role::Text:
      break;
  }
  // Left-aligned, broken at word boundaries, and every character shown as it is.
  return {L"STATIC", SS_LEFT | SS_NOPREFIX | WS_CLIPSIBLINGS};
}

bool IsFrame(layout::Role role) {
  return role == layout::Role::ChannelFrame || role == layout::Role::Frame;
}

UINT Milliseconds(std::chrono::milliseconds period) {
  return static_cast<UINT>(period.count());
}

}  // namespace

WinSpeakersWindow::WinSpeakersWindow(HINSTANCE instance) {
  WNDCLASSW mainClass{};
  mainClass.lpfnWndProc = Procedure;
  mainClass.hInstance = instance;
  mainClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  mainClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A system colour stands for a class brush as its index plus one.
  mainClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  mainClass.lpszClassName = kMainWindowClass;
  RegisterClassW(&mainClass);
  // The squares' class must exist before createControls makes the first of them.
  RegisterColourSquare(instance);

  const std::wstring caption = Wide(layout::Speakers().caption);
  // Passing this lets Procedure set window_ while the call is still running, so the returned
  // handle is not needed. The size stays zero until placeControls, because the DPI can be asked
  // only of an existing window.
  CreateWindowExW(0, kMainWindowClass, caption.c_str(), kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  0, 0, nullptr, nullptr, instance, this);
  if (window_ == nullptr) throw Failure("The window could not be created.");
  createControls(instance);
  placeControls(DpiOf(window_));
  stackInFocusOrder();
  focused_ = btnOpen_.at(0);
}

WinSpeakersWindow::~WinSpeakersWindow() {
  // The window goes first and takes its children with it, so no control still uses a font when the
  // fonts are deleted.
  DestroyWindow(window_);
  for (const auto& [key, font] : fonts_) DeleteObject(font);
}

void WinSpeakersWindow::createControls(HINSTANCE instance) {
  const auto& controls = layout::Speakers().controls;
  for (std::size_t index = 0; index < controls.size(); ++index) {
    const layout::Control& control = controls[index];
    const ControlClass kind = ClassOf(control.role);
    // clicked() turns this ID back into the index, so both must use the same offset.
    const auto id = static_cast<INT_PTR>(kFirstControlId + static_cast<int>(index));
    HWND created = CreateWindowExW(0, kind.name, Wide(control.caption).c_str(),
                                   WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_,
                                   reinterpret_cast<HMENU>(id), instance, nullptr);
    if (created == nullptr) throw Failure("The window's " + control.name + " could not be made.");
    controls_.push_back(created);
    const bool text = control.role == layout::Role::Status || control.role == layout::Role::Text;
    // These labels get an empty brush in WM_CTLCOLORSTATIC, which lets the frame or window behind
    // them show.
    if (text && !control.filledBackground) seeThrough_.push_back(created);
    switch (control.role) {
      case layout::Role::OpenButton:
        btnOpen_.at(control.channel) = created;
        break;
      case layout::Role::Square:
        Sensor_.at(control.channel) = created;
        break;
      case layout::Role::Status:
        Status_ = created;
        break;
      default:
        break;
    }
  }
}

// Sizes the window and lays out all controls for one DPI. It can be run again at another DPI, as
// it works from the layout's own measures and not from the present positions.
void WinSpeakersWindow::placeControls(int dpi) {
  const layout::Window& speakers = layout::Speakers();
  const layout::Rect area = layout::Pixels(speakers.twips);
  const SIZE outer =
      WindowSizeFor({Scale(area.width, dpi), Scale(area.height, dpi)}, kWindowStyle, 0, dpi);
  SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  // The new fonts are gathered apart from fonts_, since the controls still use the old ones until
  // each has received its replacement.
  std::map<std::pair<double, bool>, HFONT> fonts;
  std::vector<POINT> origins;  // each control's top left in the window, at the layout's DPI
  for (std::size_t index = 0; index < speakers.controls.size(); ++index) {
    const layout::Control& control = speakers.controls[index];
    const layout::Rect place = layout::Pixels(control.twips);
    // A child's place is relative to its parent, whose origin must already be listed: a parent has
    // to come before its children in the layout, or at() throws.
    const POINT within =
        control.parent == layout::kNoParent ? POINT{0, 0} : origins.at(control.parent);
    const POINT origin{within.x + place.left, within.y + place.top};
    origins.push_back(origin);
    // Each edge scaled on its own, so that neighbours that touch at 96 DPI still touch.
    const int left = Scale(origin.x, dpi);
    const int top = Scale(origin.y, dpi);
    // The size is the difference of two scaled edges. At 120 DPI a control from 5 to 10 runs from
    // 6 to 13, where a neighbour starting at 10 begins; scaling its width of 5 by itself would
    // give 6 and leave a gap.
    MoveWindow(controls_[index], left, top, Scale(origin.x + place.width, dpi) - left,
               Scale(origin.y + place.height, dpi) - top, FALSE);

    HFONT& font = fonts[{control.font.points, control.font.bold}];
    // Controls with the same size and weight share one font, made when the first of them needs it.
    if (font == nullptr) {
      // A negative height asks for the height of the characters without the extra leading. Twelve
      // points at 96 DPI give 12 * 96 / 72 = 16, passed as -16.
      font = CreateFontW(-static_cast<int>(std::lround(control.font.points * dpi / 72.0)), 0, 0, 0,
                         control.font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_SWISS, Wide(layout::kFontFamily).c_str());
    }
    SendMessageW(controls_[index], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  for (const auto& [key, font] : fonts_) DeleteObject(font);
  fonts_ = std::move(fonts);
  // What fits changes with the font's size.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // An empty entry means no caption has been set, so the button keeps the one from the layout.
    if (openCaptions_.at(channel).empty()) continue;
    SetWindowTextW(btnOpen_.at(channel),
                   EndThatFits(btnOpen_.at(channel), openCaptions_.at(channel)).c_str());
  }
  // The moves and font changes above asked for no repaint; this one covers them together.
  InvalidateRect(window_, nullptr, TRUE);
}

void WinSpeakersWindow::stackInFocusOrder() {
  // The tab key walks the children from the top of their stacking order: the focus stops
  // first in the layout's order, then the rest, the frames at the bottom under what they hold.
  const auto& controls = layout::Speakers().controls;
  std::vector<std::size_t> order(controls.size());
  for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
  // Pairs compare by group first: a tab stop with index 3 is {0, 3}, ahead of a plain control at
  // {1, 0} and a frame at {2, 0}. The stable sort keeps equal ones in layout order.
  const auto rank = [&](std::size_t index) {
    const layout::Control& control = controls[index];
    if (control.tabIndex != layout::kNoTabStop) return std::pair{0, control.tabIndex};
    return std::pair{IsFrame(control.role) ? 2 : 1, 0};
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return rank(a) < rank(b); });
  // Each control is put directly beneath the one before it, so the stacking ends up in the sorted
  // order.
  HWND above = HWND_TOP;
  for (const std::size_t index : order) {
    SetWindowPos(controls_[index], above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    above = controls_[index];
  }
}

void WinSpeakersWindow::show() {
  if (!shown_) {
    shown_ = true;
    // Centred once, when it first opens; a restore after minimising keeps its place.
    RECT outer;
    GetWindowRect(window_, &outer);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // Half the space left over goes on each side: a window 400 wide in a work area from 0 to 1920
    // starts at 760.
    SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetFocus(focused_);
}

void WinSpeakersWindow::startTimers() {
  SetTimer(window_, kTimer1, Milliseconds(layout::kTimer1Period), nullptr);
  SetTimer(window_, kTimer2, Milliseconds(layout::kTimer2Period), nullptr);
}

HWND WinSpeakersWindow::boxOwner() const {
  return IsWindowVisible(window_) ? window_ : nullptr;
}

// Queues a task to run from the message loop, after the present handler has returned. The message
// is just a wake-up; the task itself waits in posted_.
void WinSpeakersWindow::post(std::function<void()> task) {
  posted_.push_back(std::move(task));
  PostMessageW(window_, kRunPostedMessage, 0, 0);
}

void WinSpeakersWindow::releasePosted() {
  // Holds nest, so the tasks stay put until the last one is released. A wake-up that arrived
  // during the hold ran nothing and is gone, hence the new message.
  if (--postedHeld_ == 0 && !posted_.empty()) PostMessageW(window_, kRunPostedMessage, 0, 0);
}

void WinSpeakersWindow::runPosted() {
  // Both conditions are checked again after each task, since a task may run a message loop that
  // holds the queue or empties it.
  while (postedHeld_ == 0 && !posted_.empty()) {
    // The task leaves the queue before it runs. If it opens a box, that box's message loop can
    // enter runPosted again, and would otherwise find the same task still at the front.
    const std::function<void()> task = std::move(posted_.front());
    posted_.pop_front();
    task();
  }
}

void WinSpeakersWindow::setOpenCaption(int channel, const std::string& caption) {
  // The whole caption is kept, so that placeControls can shorten it afresh for another font size.
  openCaptions_.at(channel) = Wide(caption);
  SetWindowTextW(btnOpen_.at(channel),
                 EndThatFits(btnOpen_.at(channel), openCaptions_.at(channel)).c_str());
}

void WinSpeakersWindow::setSensorColour(int channel, Colour colour) {
  SetSquareColour(Sensor_.at(channel), colour);
}

void WinSpeakersWindow::setStatus(const std::string& text) {
  SetWindowTextW(Status_, Wide(text).c_str());
  repaintBehind(Status_);
}

void WinSpeakersWindow::repaintBehind(HWND control) {
  // A label that lets its background through does not erase its old text itself: the window
  // and the frame under it draw again first, then the label.
  RECT place;
  GetWindowRect(control, &place);
  // GetWindowRect answers in screen coordinates, while the redraw takes them relative to the
  // window's client area.
  MapWindowPoints(HWND_DESKTOP, window_, reinterpret_cast<POINT*>(&place), 2);
  RedrawWindow(window_, &place, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void WinSpeakersWindow::clicked(int controlId) {
  const auto& controls = layout::Speakers().controls;
  const int index = controlId - kFirstControlId;
  // ID 103 is index 3; an ID below the first or beyond the last control is ignored.
  if (index < 0 || index >= static_cast<int>(controls.size())) return;
  const layout::Control& control = controls[static_cast<std::size_t>(index)];
  switch (control.role) {
    case layout::Role::OpenButton:
      events_.openClicked(control.channel);
      break;
    case layout::Role::TestButton:
      events_.testClicked(control.channel);
      break;
    case layout::Role::TestRunButton:
      events_.testRunClicked();
      break;
    case layout::Role::SaveButton:
      events_.saveClicked();
      break;
    default:
      break;
  }
}

void WinSpeakersWindow::tick(UINT_PTR timer) {
  // Each timer has its own flag. If its handler runs a message loop, further ticks of that timer
  // are dropped until the handler returns, while the other timer can still tick.
  bool& running = ticking_[timer];
  if (running) return;
  running = true;
  struct Done {
    bool& running;
    // Clears the flag on an exception too; left set, it would silence the timer for good.
    ~Done() { running = false; }
  } done{running};
  (timer == kTimer1 ? events_.timer1 : events_.timer2)();
}

LRESULT CALLBACK WinSpeakersWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The object arrives as the creation parameter and is stored with the window, where later
    // messages find it.
    auto* self = static_cast<WinSpeakersWindow*>(
        reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WinSpeakersWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, when no object is attached yet.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->handle(message, wParam, lParam);
}

LRESULT WinSpeakersWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A control's notification carries its handle in lParam; menus and accelerators send zero
      // there.
      if (HIWORD(wParam) == BN_CLICKED && lParam != 0) clicked(LOWORD(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kTimer1 || wParam == kTimer2) tick(wParam);
      return 0;
    case WM_CLOSE:
      // The close always goes ahead, and ends the process.
      events_.closing();
      // Returning here keeps the default handling from destroying the window itself.
      return 0;
    case WM_QUERYENDSESSION:
      // This merely agrees. The session's end can still be called off, so the shutdown waits for
      // WM_ENDSESSION with a nonzero wParam.
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) events_.sessionEnding();
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Text on what lies behind it, or on the window's own colour.
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      const bool seeThrough = std::find(seeThrough_.begin(), seeThrough_.end(),
                                        reinterpret_cast<HWND>(lParam)) != seeThrough_.end();
      return reinterpret_cast<LRESULT>(seeThrough ? GetStockObject(NULL_BRUSH)
                                                  : GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Remembers which control had the focus as the window is deactivated, so that WM_SETFOCUS
        // can give it back.
        if (HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus)) focused_ = focus;
      }
      break;
    case WM_SETFOCUS:
      SetFocus(focused_);
      return 0;
    case kDpiChangedMessage: {
      // This already sets the size for the new DPI, so just the position is taken from the
      // suggested rectangle.
      placeControls(HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case kRunPostedMessage:
      runPosted();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace vardenkol
