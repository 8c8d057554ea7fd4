#include "ui/windows/win_message_boxes.h"

#include <string_view>
#include <utility>

#include "text/windows/code_page.h"
#include "ui/windows/win_window.h"

namespace vardenkol {
namespace {

UINT IconStyle(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return MB_ICONERROR;
    case BoxIcon::Exclamation:
      return MB_ICONEXCLAMATION;
    case BoxIcon::None:
      break;
  }
  return 0;
}

// Where the box that MessageBoxW is making on this thread goes, until it is known.
thread_local HWND* boxToNote = nullptr;

// MessageBoxW keeps its window to itself; it is the first dialog it activates.
LRESULT CALLBACK NoteBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && boxToNote != nullptr) {
    const auto window = reinterpret_cast<HWND>(wParam);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wstring_view(name) == L"#32770") *std::exchange(boxToNote, nullptr) = window;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void WinMessageBoxes::show(const std::string& text, const std::optional<std::string>& caption,
                           BoxIcon icon) {
  HWND owner = window_.boxOwner();
  // A box before the window is shown stands alone, so it comes to the front by itself.
  const UINT style = MB_OK | IconStyle(icon) | (owner == nullptr ? MB_SETFOREGROUND : 0);
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption.value_or(kApplicationTitle)).c_str(), style);
}

void WinMessageBoxes::showNoting(const std::string& text, const std::optional<std::string>& caption,
                                 BoxIcon icon, HWND& shown) {
  // A box opened from inside this one's message loop notes its own, then this one's goes on.
  HWND* const outer = std::exchange(boxToNote, &shown);
  HHOOK hook = SetWindowsHookExW(WH_CBT, NoteBox, nullptr, GetCurrentThreadId());
  show(text, caption, icon);
  if (hook != nullptr) UnhookWindowsHookEx(hook);
  boxToNote = outer;
  shown = nullptr;
}

OpenBox WinMessageBoxes::open(const std::string& text, const std::optional<std::string>& caption,
                              BoxIcon icon, std::function<void()> closed) {
  const OpenBox box = next_++;
  open_[box] = {};
  window_.post([this, box, text, caption, icon, closed = std::move(closed)] {
    if (!open_[box].closed) showNoting(text, caption, icon, open_[box].shown);
    open_.erase(box);
    closed();
  });
  return box;
}

void WinMessageBoxes::close(OpenBox box) {
  const auto open = open_.find(box);
  if (open == open_.end()) return;
  if (open->second.shown != nullptr) {
    PostMessageW(open->second.shown, WM_COMMAND, IDOK, 0);
  } else {
    open->second.closed = true;
  }
}

}  // namespace vardenkol
