#include "ui/windows/win_message_boxes.h"

#include <windows.h>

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

}  // namespace

void WinMessageBoxes::show(const std::string& text, const std::optional<std::string>& caption,
                           BoxIcon icon) {
  HWND owner = window_.boxOwner();
  // A box before the window is shown stands alone, so it comes to the front by itself.
  const UINT style = MB_OK | IconStyle(icon) | (owner == nullptr ? MB_SETFOREGROUND : 0);
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption.value_or(kApplicationTitle)).c_str(), style);
}

void WinMessageBoxes::open(const std::string& text, const std::optional<std::string>& caption,
                           BoxIcon icon, std::function<void()> closed) {
  window_.post([this, text, caption, icon, closed = std::move(closed)] {
    show(text, caption, icon);
    closed();
  });
}

}  // namespace vardenkol
