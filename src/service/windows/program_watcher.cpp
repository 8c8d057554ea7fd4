#include "service/windows/program_watcher.h"

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "service/windows/exit_words.h"
#include "service/windows/installation_lock.h"
#include "service/windows/restart_policy.h"
#include "service/windows/watched_role.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {
namespace {

using namespace std::chrono_literals;
using Clock = RestartPolicy::Clock;

// As the Debian unit's watchdog.
constexpr auto kHangLimit = 30s;
// Each look at the window waits this long for its answer, and at most this long for an end.
constexpr DWORD kLookMilliseconds = 1000;
// The code the watcher gives a hung program it ends.
constexpr DWORD kHungExit = WAIT_TIMEOUT;

struct Started {
  HANDLE process;
  DWORD id;
  DWORD thread;  // the program's first thread, which runs its window
};

struct Ended {
  DWORD exitCode;
  bool hung;
};

std::wstring ExecutablePath() {
  std::wstring path(kLongestPath, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}

// The program inherits the event of its own end and nothing else of the watcher's.
std::optional<Started> Start(HANDLE ownEnd, DWORD& error) {
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> attributes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
  if (!InitializeProcThreadAttributeList(list, 1, 0, &size) ||
      !UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &ownEnd, sizeof ownEnd,
                                 nullptr, nullptr)) {
    error = GetLastError();
    return std::nullopt;
  }
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.lpAttributeList = list;
  // A shortcut's "Run: minimised" is the program's, not the watcher's.
  STARTUPINFOW ours{};
  ours.cb = sizeof ours;
  GetStartupInfoW(&ours);
  startup.StartupInfo.dwFlags = ours.dwFlags & STARTF_USESHOWWINDOW;
  startup.StartupInfo.wShowWindow = ours.wShowWindow;

  const std::wstring executable = ExecutablePath();
  std::wstring commandLine = WatchedCommandLine(executable, ownEnd);
  PROCESS_INFORMATION started{};
  const bool ok = CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                 &startup.StartupInfo, &started) != 0;
  error = GetLastError();
  DeleteProcThreadAttributeList(list);
  if (!ok) return std::nullopt;
  CloseHandle(started.hThread);
  // Its window may come to the front, as the watcher's would have.
  AllowSetForegroundWindow(started.dwProcessId);
  return Started{started.hProcess, started.dwProcessId, started.dwThreadId};
}

BOOL CALLBACK Collect(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

// Whether the program's window thread answers a message within a look's time. A thread
// that has no window yet answers nothing.
bool Answers(const Started& program) {
  std::vector<HWND> windows;
  EnumThreadWindows(program.thread, Collect, reinterpret_cast<LPARAM>(&windows));
  if (windows.empty()) return false;
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(windows.front(), WM_NULL, 0, 0, SMTO_NORMAL, kLookMilliseconds,
                             &result) != 0;
}

bool IsSet(HANDLE event) {
  return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

Ended Watch(const Started& program, HANDLE ownEnd) {
  auto answered = Clock::now();
  for (;;) {
    if (WaitForSingleObject(program.process, kLookMilliseconds) == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(program.process, &exitCode);
      return {exitCode, false};
    }
    if (Answers(program)) {
      answered = Clock::now();
    } else if (Clock::now() - answered >= kHangLimit) {
      // Stuck on its way out after its own end is still its own end.
      const bool hung = !IsSet(ownEnd);
      TerminateProcess(program.process, kHungExit);
      WaitForSingleObject(program.process, INFINITE);
      return {kHungExit, hung};
    }
  }
}

std::string Seconds(Clock::duration wait) {
  return std::to_string(std::chrono::ceil<std::chrono::seconds>(wait).count()) + " s";
}

std::string AgainIn(Clock::duration wait) {
  std::string line = "; starting it again in " + Seconds(wait);
  if (wait > RestartPolicy::kDelay) {
    line += " (" + std::to_string(RestartPolicy::kBurst) + " starts within " +
            Seconds(RestartPolicy::kInterval) + ")";
  }
  return line;
}

int SecondStart(Journal& journal, const wchar_t* mainWindowClass) {
  const bool shown = BringRunningWindowToFront(mainWindowClass);
  journal.write(Priority::Warning,
                std::string("second start: this installation runs already") +
                    (shown ? ", its window brought to the front" : " (its window not found)") +
                    "; this copy ends");
  return 0;
}

}  // namespace

int WatchProgram(Journal& journal, const wchar_t* mainWindowClass) {
  const InstallationLock installation;
  if (installation.heldElsewhere()) return SecondStart(journal, mainWindowClass);

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE ownEnd = CreateEventW(&inheritable, TRUE, FALSE, nullptr);
  RestartPolicy policy;
  for (;;) {
    ResetEvent(ownEnd);
    policy.started(Clock::now());
    DWORD error = ERROR_SUCCESS;
    std::string why;
    if (const std::optional<Started> program = Start(ownEnd, error)) {
      journal.write(Priority::Info,
                    "watcher: the program started, process " + std::to_string(program->id));
      const Ended ended = Watch(*program, ownEnd);
      CloseHandle(program->process);
      if (!ended.hung && IsSet(ownEnd)) {
        journal.write(Priority::Info, "watcher: the program ended by itself, exit code " +
                                          std::to_string(ended.exitCode) +
                                          "; the watcher ends with it");
        CloseHandle(ownEnd);
        return static_cast<int>(ended.exitCode);
      }
      why = ended.hung
                ? "the program's window answered no message for " + Seconds(kHangLimit) + ": ended"
                : "the program ended by " + ExitInWords(ended.exitCode);
      // Windows is ending the session, and with it the program: nothing to start again.
      if (GetSystemMetrics(SM_SHUTTINGDOWN) != 0) {
        journal.write(Priority::Warning, "watcher: " + why + " as the session ends");
        CloseHandle(ownEnd);
        return static_cast<int>(ended.exitCode);
      }
    } else {
      why = "the program did not start: " + SystemErrorText(error);
    }
    const Clock::duration wait = policy.delayAfter(Clock::now());
    journal.write(Priority::Error, "watcher: " + why + AgainIn(wait));
    std::this_thread::sleep_for(wait);
  }
}

}  // namespace vardenkol
