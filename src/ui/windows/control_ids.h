#pragma once

namespace vardenkol {

// The Win32 window's names for what it is built of, for the program and for anything that
// drives it from outside: the control at index i of layout::Speakers().controls has the
// control ID kFirstControlId + i, and the main window is of the class kMainWindowClass.
inline constexpr int kFirstControlId = 100;
inline constexpr const wchar_t* kMainWindowClass = L"VardenkolAudioControl";

}  // namespace vardenkol
