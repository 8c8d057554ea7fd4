#include "service/windows/silent_crashes.h"

#include <windows.h>

#include <csignal>
#include <exception>

namespace vardenkol {
namespace {

constexpr UINT kAbortExit = 3;  // the C runtime's own for abort()

[[noreturn]] void EndNow(UINT exitCode) {
  TerminateProcess(GetCurrentProcess(), exitCode);
  for (;;) {
  }
}

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* crash) {
  EndNow(crash->ExceptionRecord->ExceptionCode);
}

// Found at run time: neither is in MinGW's import libraries, and an older system may lack
// them.
void SilenceReportingAndAbortBox() {
  using WerSetFlagsCall = HRESULT(WINAPI*)(DWORD);
  if (auto set = reinterpret_cast<WerSetFlagsCall>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "WerSetFlags")))) {
    constexpr DWORD kNoUi = 0x20;  // WER_FAULT_REPORTING_NO_UI
    set(kNoUi);
  }
  using AbortBehaviourCall = unsigned(__cdecl*)(unsigned, unsigned);
  if (auto set = reinterpret_cast<AbortBehaviourCall>(reinterpret_cast<void*>(
          GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "_set_abort_behavior")))) {
    constexpr unsigned kMessageAndReport = 0x1 | 0x2;  // _WRITE_ABORT_MSG | _CALL_REPORTFAULT
    set(0, kMessageAndReport);
  }
}

}  // namespace

void KeepCrashesSilent() {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  SilenceReportingAndAbortBox();
  SetUnhandledExceptionFilter(EndOnCrash);
  // The C runtime's abort box ("abnormal program termination") would keep the window's
  // thread answering, so that no one would ever see the crash.
  std::signal(SIGABRT, [](int) { EndNow(kAbortExit); });
  std::set_terminate([] { EndNow(kAbortExit); });
}

}  // namespace vardenkol
