/*
 * Carries an event handle to another process as a decimal number on the command line: one function
 * writes it there, the other reads it back and keeps it for the signal at the end.
 */
#include "service/windows/watched_role.h"

#include <windows.h>

#include <cstdint>
#include <cwchar>

namespace vardenkol {

std::optional<WatchedRole> WatchedRole::FromArguments(int argc, wchar_t** argv) {
  if (argc != 3 || std::wcscmp(argv[1], kWatchedArgument) != 0) return std::nullopt;
  wchar_t* end = nullptr;
  const unsigned long long value = std::wcstoull(argv[2], &end, 10);
  // Refuses an empty number and trailing characters, so "12x" gives nothing.
  if (end == argv[2] || *end != L'\0') return std::nullopt;
  return WatchedRole(reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)));
}

void WatchedRole::tellOwnEnd() const {
  SetEvent(ownEnd_);
}

std::wstring WatchedCommandLine(const std::wstring& executable, void* ownEnd) {
  return L"\"" + executable + L"\" " + WatchedRole::kWatchedArgument + L" " +
         std::to_wstring(reinterpret_cast<std::uintptr_t>(ownEnd));
}

}  // namespace vardenkol
