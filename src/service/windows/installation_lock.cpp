/*
 * Lets processes started from the same executable recognise each other. The lock is a named mutex
 * whose existence is the signal: nobody waits for it or owns it, and its name comes from the
 * executable's path. The window search compares the same case-folded path with that of each
 * candidate window's process, so both follow one idea of an installation.
 */
#include "service/windows/installation_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/windows/code_page.h"

namespace vardenkol {
namespace {

std::wstring ExecutablePath() {
  std::wstring path(kLongestPath, L'\0');
  // The call returns the length without the terminating zero, which cuts the buffer to the path
  // itself.
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// Windows paths normally ignore case, so differently typed spellings must give the same lock and
// compare equal.
std::wstring Folded(std::wstring path) {
  CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

// A name may hold no backslash, and a path may be longer than a name: the path's hash.
std::wstring LockName() {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  // Hashes whole UTF-16 units, not bytes. Each process of the installation must arrive at the same
  // name, or the lock does not join them.
  for (const wchar_t unit : Folded(ExecutablePath())) {
    hash = (hash ^ static_cast<std::uint64_t>(unit)) * 1099511628211ULL;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\VardenkolAudioControl-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

// Expects `ours` already folded. A process that cannot be opened or asked for its path counts as a
// different one.
bool SameExecutable(DWORD processId, const std::wstring& ours) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return false;
  std::wstring path(kLongestPath, L'\0');
  DWORD length = static_cast<DWORD>(path.size());
  const bool known = QueryFullProcessImageNameW(process, 0, path.data(), &length) != 0;
  CloseHandle(process);
  path.resize(known ? length : 0);
  return known && Folded(path) == ours;
}

struct Search {
  const wchar_t* windowClass;
  std::wstring executable;
  HWND found;
};

BOOL CALLBACK FindRunningWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // The cheap comparisons come first, so a process is opened only for a window of the right class.
  // TRUE moves on to the next window, FALSE ends the search.
  if (std::wstring(name) != search.windowClass || owner == GetCurrentProcessId() ||
      !SameExecutable(owner, search.executable)) {
    return TRUE;
  }
  search.found = window;
  return FALSE;
}

}  // namespace

// handle_ must stay declared before heldElsewhere_: members are initialised in that order, and the
// error has to be read after the mutex call. An existing mutex still yields a handle, so a second
// process holds it too.
InstallationLock::InstallationLock()
    : handle_(CreateMutexW(nullptr, FALSE, LockName().c_str())),
      heldElsewhere_(GetLastError() == ERROR_ALREADY_EXISTS) {}

InstallationLock::~InstallationLock() {
  // The system removes the mutex with its last handle, also when a process crashes.
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool BringRunningWindowToFront(const wchar_t* windowClass) {
  Search search{windowClass, Folded(ExecutablePath()), nullptr};
  // The result is not used, since EnumWindows returns FALSE for a search stopped by a match as
  // well as for an error; `found` tells.
  EnumWindows(FindRunningWindow, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return false;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  // A box that waits for OK stands in front of its window.
  SetForegroundWindow(GetLastActivePopup(search.found));
  return true;
}

}  // namespace vardenkol
