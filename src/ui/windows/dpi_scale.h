#pragma once

#include <windows.h>

namespace vardenkol {

// The layout is drawn at 96 dots per inch; each monitor may have its own scale.
inline constexpr int kLayoutDpi = 96;

// Makes the process per-monitor DPI aware, where the system knows how (Windows 10's call
// looked up at run time), else aware of the system's one DPI.
void DeclareDpiAwareness();

// The DPI that `window` is shown at.
int DpiOf(HWND window);

// A length or place of the layout's pixels at `dpi`.
inline int Scale(int pixels, int dpi) {
  return MulDiv(pixels, dpi, kLayoutDpi);
}

// The outer size of a window of this style whose client area is `client` at `dpi`.
SIZE WindowSizeFor(SIZE client, DWORD style, DWORD extendedStyle, int dpi);

}  // namespace vardenkol
