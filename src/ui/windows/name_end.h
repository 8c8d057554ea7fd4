#pragma once

#include <windows.h>

#include <string>

namespace vardenkol {

// `text` as it fits on `control` in its font: whole, or its end after an ellipsis, since a
// file's name tells itself apart by its end ("...-achter-rechts.wav").
std::wstring EndThatFits(HWND control, const std::wstring& text);

}  // namespace vardenkol
