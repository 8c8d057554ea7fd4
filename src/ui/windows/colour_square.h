#pragma once

#include <windows.h>

#include "core/colour.h"

namespace vardenkol {

// A borderless square filled with one colour: a window class of its own, since no standard
// control paints a plain fill. Its colour starts red.
inline constexpr const wchar_t* kColourSquareClass = L"VardenkolColourSquare";

void RegisterColourSquare(HINSTANCE instance);
void SetSquareColour(HWND square, Colour colour);

}  // namespace vardenkol
