/*
 * Answers questions about DPI by preferring the newer per-monitor calls and falling back to the
 * older system-wide ones. Awareness has to be declared before windows are made, since it decides
 * which DPI and sizes the system reports to them.
 */
#include "ui/windows/dpi_scale.h"

namespace vardenkol {
namespace {

// Calls of Windows 10 that older systems lack, so looked up rather than linked.
template <typename Function>
Function User32Call(const char* name) {
  const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4));

}  // namespace

void DeclareDpiAwareness() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  const auto setContext = User32Call<SetContext>("SetProcessDpiAwarenessContext");
  if (setContext != nullptr && setContext(kPerMonitorAwareV2)) return;
  SetProcessDPIAware();
}

int DpiOf(HWND window) {
  using GetDpiForWindow = UINT(WINAPI*)(HWND);
  // Looked up on the first call and kept; null means the system lacks it.
  static const auto getDpi = User32Call<GetDpiForWindow>("GetDpiForWindow");
  if (getDpi != nullptr) {
    // Zero means the call failed, and the screen's DPI below is used instead.
    if (const UINT dpi = getDpi(window); dpi != 0) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

SIZE WindowSizeFor(SIZE client, DWORD style, DWORD extendedStyle, int dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Call<AdjustForDpi>("AdjustWindowRectExForDpi");
  RECT outer{0, 0, client.cx, client.cy};
  if (adjustForDpi == nullptr ||
      !adjustForDpi(&outer, style, FALSE, extendedStyle, static_cast<UINT>(dpi))) {
    AdjustWindowRectEx(&outer, style, FALSE, extendedStyle);
  }
  // The borders push left and top below zero: edges of -3 and 403 around a client 400 wide give
  // 406.
  return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace vardenkol
