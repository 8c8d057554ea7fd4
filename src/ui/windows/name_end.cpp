/*
 * Shortens a text from its front until it fits a control, measuring with the control's own font.
 */
#include "ui/windows/name_end.h"

namespace vardenkol {
namespace {

constexpr wchar_t kEllipsis[] = L"\u2026";

}  // namespace

std::wstring EndThatFits(HWND control, const std::wstring& text) {
  RECT client{};
  GetClientRect(control, &client);
  const HDC context = GetDC(control);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  const HGDIOBJ before =
      SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(context, &metrics);
  // A button keeps its edge and its focus rectangle clear of the text on each side.
  const LONG room = client.right - 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
  const auto width = [&](const std::wstring& shown) {
    SIZE size{};
    GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &size);
    return size.cx;
  };
  std::wstring shown = text;
  // Drops one more character each round: "abcd" is tried whole, then as "bcd", "cd" and "d" after
  // the ellipsis. The last form is returned even if it is still too wide.
  for (std::size_t from = 1; from < text.size() && width(shown) > room; ++from) {
    shown = kEllipsis + text.substr(from);
  }
  // The control's font must not stay selected in a released context.
  SelectObject(context, before);
  ReleaseDC(control, context);
  return shown;
}

}  // namespace vardenkol
