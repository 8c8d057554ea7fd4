/*
 * Implements a window class that fills its client area with one colour. The colour lives in the
 * window's user data, so a square needs no object of its own: creation stores red, SetSquareColour
 * stores another and asks for a repaint, and the paint reads it back. The class has to be
 * registered before a square can be created.
 */
#include "ui/windows/colour_square.h"

namespace vardenkol {
namespace {

Colour ColourOf(HWND square) {
  return static_cast<Colour>(GetWindowLongPtrW(square, GWLP_USERDATA));
}

LRESULT CALLBACK SquareProcedure(HWND square, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(square, GWLP_USERDATA, kRed);
      break;
    case WM_ERASEBKGND:
      return 1;  // the paint covers all of it
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(square, &paint);
      // A colour has red in its low byte, as a COLORREF does.
      HBRUSH fill = CreateSolidBrush(static_cast<COLORREF>(ColourOf(square)));
      RECT area;
      GetClientRect(square, &area);
      FillRect(dc, &area, fill);
      DeleteObject(fill);
      EndPaint(square, &paint);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(square, message, wParam, lParam);
}

}  // namespace

void RegisterColourSquare(HINSTANCE instance) {
  WNDCLASSW squareClass{};
  squareClass.lpfnWndProc = SquareProcedure;
  squareClass.hInstance = instance;
  squareClass.lpszClassName = kColourSquareClass;
  RegisterClassW(&squareClass);
}

void SetSquareColour(HWND square, Colour colour) {
  // An unchanged colour ends here, so repeated calls with it cause no repaint.
  if (ColourOf(square) == colour) return;
  SetWindowLongPtrW(square, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  InvalidateRect(square, nullptr, FALSE);
}

}  // namespace vardenkol
