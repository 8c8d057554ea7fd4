// The Windows program seen and driven from outside, as an operator would, in the same wine
// session: a test on the Linux side writes a command a line at a time to standard input and
// reads one line back for each. The driver starts the program itself, so that the program's
// windows and exit code are known to be its own: the windows are those of the started
// process and the processes it starts (the watcher starts the program).
//
//   start <exe>                  start <process id>, or start 0 <error>: the program started
//                                in its own directory
//   open <file>                  open <process id>, or open 0 <error>: the program that the
//                                shell starts for the file (a shortcut's), as a double-click
//                                does; %VARIABLES% expanded
//   run <ms> <command line>      run <code>, run running, or run failed <error>: another
//                                program, waited for; %VARIABLES% expanded
//   unix <path>                  unix <path>: a Windows path, %VARIABLES% expanded, as Linux
//                                names it
//   registry <key>\t<value>      registry <text>, or registry none: a text of HKEY_CURRENT_USER
//   exit <ms>                    exit <code>, or exit running when it has not ended in time
//                                (exit none before the first start)
//   window <ms>                  window visible|hidden|none: the main window, once visible
//   box <ms>                     box <icon>\t<caption>\t<text>, or box none: a message box
//   ok                           ok 1|0: OK pressed on the message box
//   text <name>                  text <text>: the control's text, named as in the layout
//   click <name>                 click 1|0: the button clicked, without waiting for it
//   colour <name>                colour <bbggrr>: the colour at the control's centre
//   client                       client <width> <height> <resizable 0|1> <maximisable 0|1>
//   places                       places <name> <left> <top> <width> <height>;...: each
//                                control in the main window's client area at 96 DPI
//   close                        close 1|0: WM_CLOSE posted to the main window
//   endsession                   endsession: WM_ENDSESSION sent to the main window, which
//                                may end the program before it answers
//   owner                        owner <process id>: the process of the main window
//   crash                        crash <process id>: that process ended as by an access
//                                violation
//   hang                         hang <process id>: every thread of that process stopped
//   again <ms> <exe>             again <code>|running|0 <error>: a second copy started and
//                                its end awaited, the first left running
//   windows                      windows <count>: the visible main windows on the desktop
//   resources <exe>              resources <description>\t<product version>\t<icon 1|0>:
//                                what Explorer and Task Manager show of the file
//   quit                         quit, and the driver ends, the program with it
//
// Texts are UTF-8 with backslash, tab, CR and LF written as \\, \t, \r and \n.
// Under wine, standard input does not end when the other side closes it.

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#include <tlhelp32.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "layout/window_layout.h"
#include "text/windows/code_page.h"
#include "ui/windows/control_ids.h"

namespace {

using namespace std::chrono_literals;
using vardenkol::Utf8;
using vardenkol::Wide;

using vardenkol::kMainWindowClass;
constexpr wchar_t kBoxClass[] = L"#32770";

void Answer(const std::string& line) {
  std::cout << line << std::endl;
}

std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      case '\n':
        escaped += "\\n";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::string ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return Utf8(name);
}

// The program may change the text between the length and the read, and a read cut to the
// old length would pass for a whole text: one that fills its buffer is read again with more.
std::string TextOf(HWND window) {
  for (int room = GetWindowTextLengthW(window) + 2;; room *= 2) {
    std::wstring text(static_cast<std::size_t>(room), L'\0');
    const int read = GetWindowTextW(window, text.data(), room);
    if (read < room - 1) {
      text.resize(static_cast<std::size_t>(read));
      return Utf8(text);
    }
  }
}

// Asks `found` every 20 ms until it returns a value or `patience` has passed.
template <typename Find>
auto WaitFor(std::chrono::milliseconds patience, Find found) -> decltype(found()) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (auto value = found()) return value;
    if (std::chrono::steady_clock::now() >= deadline) return {};
    std::this_thread::sleep_for(20ms);
  }
}

// Every process running now; none when the system gives no snapshot.
std::vector<PROCESSENTRY32W> Processes() {
  std::vector<PROCESSENTRY32W> processes;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return processes;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    processes.push_back(entry);
  CloseHandle(snapshot);
  return processes;
}

// The process and every process it started, and those they started.
std::set<DWORD> FamilyOf(DWORD root) {
  std::set<DWORD> family{root};
  const std::vector<PROCESSENTRY32W> processes = Processes();
  for (std::size_t grown = 1; grown != 0;) {
    grown = 0;
    for (const PROCESSENTRY32W& process : processes) {
      if (family.count(process.th32ParentProcessID) != 0 &&
          family.insert(process.th32ProcessID).second) {
        ++grown;
      }
    }
  }
  return family;
}

// The watcher that started the program, whose end is the program's own end: the same
// executable as its parent. The program itself where it has none.
DWORD WatcherOf(DWORD program) {
  const std::vector<PROCESSENTRY32W> processes = Processes();
  const auto find = [&](DWORD id) -> const PROCESSENTRY32W* {
    for (const PROCESSENTRY32W& process : processes)
      if (process.th32ProcessID == id) return &process;
    return nullptr;
  };
  const PROCESSENTRY32W* child = find(program);
  const PROCESSENTRY32W* parent = child != nullptr ? find(child->th32ParentProcessID) : nullptr;
  return parent != nullptr && _wcsicmp(parent->szExeFile, child->szExeFile) == 0
             ? parent->th32ProcessID
             : program;
}

// Starts `exe` in its own directory.
std::optional<PROCESS_INFORMATION> StartIn(const std::wstring& exe, DWORD& error) {
  const std::wstring directory = exe.substr(0, exe.find_last_of(L'\\'));
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // Under load wine now and then answers a start right after a process tree ended with
  // ERROR_INTERNAL_ERROR; a moment later the same start goes through.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       directory.c_str(), &startup, &started)) {
      break;
    }
    error = GetLastError();
    if (error != ERROR_INTERNAL_ERROR || attempt == 3) return std::nullopt;
    Sleep(500);
  }
  CloseHandle(started.hThread);
  return started;
}

class Program {
 public:
  ~Program() { end(); }

  // The error code when it does not start.
  DWORD start(const std::wstring& exe) {
    end();
    DWORD error = ERROR_SUCCESS;
    const std::optional<PROCESS_INFORMATION> started = StartIn(exe, error);
    if (!started) return error;
    process_ = started->hProcess;
    id_ = started->dwProcessId;
    return ERROR_SUCCESS;
  }

  // The error code when the shell starts nothing for the file. Where the shell hands back no
  // process, the program is the one whose main window shows up.
  DWORD open(const std::wstring& file) {
    end();
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS;
    execute.lpFile = file.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) return GetLastError();
    process_ = execute.hProcess;
    if (process_ == nullptr) {
      HWND main = WaitFor(30s, [] { return FindWindowW(kMainWindowClass, nullptr); });
      if (main == nullptr) return ERROR_NOT_FOUND;
      DWORD program = 0;
      GetWindowThreadProcessId(main, &program);
      id_ = WatcherOf(program);
      process_ = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE,
                             FALSE, id_);
      return process_ != nullptr ? ERROR_SUCCESS : GetLastError();
    }
    id_ = GetProcessId(process_);
    return ERROR_SUCCESS;
  }

  DWORD id() const { return id_; }
  bool started() const { return process_ != nullptr; }

  std::optional<DWORD> exitCode(std::chrono::milliseconds patience) const {
    if (process_ == nullptr ||
        WaitForSingleObject(process_, static_cast<DWORD>(patience.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

  // Its top-level window of this class, visible or not.
  HWND topLevel(const wchar_t* className) const {
    struct Search {
      std::set<DWORD> family;
      std::string className;
      HWND found;
    } search{FamilyOf(id_), Utf8(className), nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          auto& search = *reinterpret_cast<Search*>(context);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          if (search.family.count(owner) == 0 || ClassOf(window) != search.className) return TRUE;
          search.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  // The started process first, so that no watcher starts the program again.
  void end() {
    if (process_ == nullptr) return;
    const std::set<DWORD> family = FamilyOf(id_);
    if (WaitForSingleObject(process_, 0) != WAIT_OBJECT_0) TerminateProcess(process_, 255);
    for (const DWORD id : family) {
      if (id == id_) continue;
      if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
        TerminateProcess(process, 255);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
      }
    }
    CloseHandle(process_);
    process_ = nullptr;
  }

  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Another program, waited for: its exit code, "running" when it has not ended in time, or
// "failed <error>" when it does not start.
std::string Run(std::wstring commandLine, std::chrono::milliseconds patience) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return "failed " + std::to_string(GetLastError());
  }
  CloseHandle(started.hThread);
  std::string outcome = "running";
  if (WaitForSingleObject(started.hProcess, static_cast<DWORD>(patience.count())) ==
      WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    outcome = std::to_string(code);
  }
  CloseHandle(started.hProcess);
  return outcome;
}

// The text with its %VARIABLES% expanded, as the shell does for a path.
std::wstring Expanded(const std::wstring& text) {
  std::wstring expanded(MAX_PATH * 4, L'\0');
  const DWORD length =
      ExpandEnvironmentStringsW(text.c_str(), expanded.data(), static_cast<DWORD>(expanded.size()));
  expanded.resize(length > 0 ? length - 1 : 0);
  return expanded;
}

// Wine's own name of a Windows path on the Linux side; empty outside wine.
std::string UnixPath(const std::wstring& path) {
  const std::wstring expanded = Expanded(path);
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(expanded.c_str());
  if (name == nullptr) return {};
  std::string unix = name;
  HeapFree(GetProcessHeap(), 0, name);
  return unix;
}

std::optional<std::string> RegistryText(const std::wstring& key, const std::wstring& value) {
  wchar_t text[1024] = {};
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, text,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return Utf8(text);
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM context) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// The control named as in the layout, anywhere inside the main window.
HWND ControlNamed(HWND main, const std::string& name) {
  const auto& controls = vardenkol::layout::Speakers().controls;
  for (std::size_t index = 0; index < controls.size(); ++index) {
    if (controls[index].name != name) continue;
    const int id = vardenkol::kFirstControlId + static_cast<int>(index);
    for (HWND child : ChildrenOf(main)) {
      if (GetDlgCtrlID(child) == id) return child;
    }
  }
  return nullptr;
}

// What the screen shows at a point: read where the X server holds it, so that it is the
// program's drawing and not the driver's.
COLORREF ScreenPixel(POINT at) {
  HDC screen = GetDC(nullptr);
  const COLORREF pixel = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return pixel;
}

POINT CentreOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// Which of the system's icons a box shows, told by the colour most of its drawing has: the
// error icon is red, the exclamation icon yellow, the information icon blue.
std::string IconOf(HWND box) {
  for (HWND child : ChildrenOf(box)) {
    if (ClassOf(child) != "Static" || !IsWindowVisible(child) ||
        (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON ||
        SendMessageW(child, STM_GETICON, 0, 0) == 0) {
      continue;
    }
    RECT place{};
    GetWindowRect(child, &place);
    int red = 0, yellow = 0, blue = 0;
    for (LONG y = place.top; y < place.bottom; ++y) {
      for (LONG x = place.left; x < place.right; ++x) {
        const COLORREF pixel = ScreenPixel({x, y});
        const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
        if (r > 160 && g < 100 && b < 100) ++red;
        if (r > 160 && g > 160 && b < 100) ++yellow;
        if (b > 160 && r < 100) ++blue;
      }
    }
    if (red > yellow && red > blue) return "error";
    if (yellow > blue) return "exclamation";
    return blue > 0 ? "information" : "unknown";
  }
  return "none";
}

std::string BoxText(HWND box) {
  for (HWND child : ChildrenOf(box)) {
    if (ClassOf(child) == "Static" && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON &&
        !TextOf(child).empty()) {
      return TextOf(child);
    }
  }
  return {};
}

HWND VisibleBox(const Program& program) {
  HWND box = program.topLevel(kBoxClass);
  return box != nullptr && IsWindowVisible(box) ? box : nullptr;
}

std::string Places(HWND main) {
  const double scale = GetDpiForWindow(main) / 96.0;
  std::string places;
  for (const auto& control : vardenkol::layout::Speakers().controls) {
    HWND window = ControlNamed(main, control.name);
    if (window == nullptr) {
      places += control.name + " missing;";
      continue;
    }
    RECT place{};
    GetWindowRect(window, &place);
    MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&place), 2);
    std::ostringstream line;
    line << control.name << ' ' << std::lround(place.left / scale) << ' '
         << std::lround(place.top / scale) << ' ' << std::lround((place.right - place.left) / scale)
         << ' ' << std::lround((place.bottom - place.top) / scale) << ';';
    places += line.str();
  }
  return places;
}

// The version's text of the file's first translation; empty when it has none.
std::string VersionText(const std::vector<char>& version, const std::wstring& name) {
  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  UINT size = 0;
  if (!VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translations), &size) ||
      size < sizeof *translations) {
    return {};
  }
  wchar_t path[128];
  swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translations->language,
           translations->codePage, name.c_str());
  wchar_t* text = nullptr;
  if (!VerQueryValueW(version.data(), path, reinterpret_cast<void**>(&text), &size)) return {};
  return Utf8(text);
}

std::string Resources(const std::wstring& exe) {
  std::vector<char> version(GetFileVersionInfoSizeW(exe.c_str(), nullptr));
  if (version.empty() ||
      !GetFileVersionInfoW(exe.c_str(), 0, static_cast<DWORD>(version.size()), version.data())) {
    version.clear();
  }
  const std::string description = version.empty() ? "" : VersionText(version, L"FileDescription");
  const std::string product = version.empty() ? "" : VersionText(version, L"ProductVersion");
  bool icon = false;
  if (HMODULE file = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    // The file's first icon, as Explorer draws it.
    HANDLE loaded = LoadImageW(file, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0);
    icon = loaded != nullptr;
    if (icon) DestroyIcon(static_cast<HICON>(loaded));
    FreeLibrary(file);
  }
  return Escaped(description) + "\t" + Escaped(product) + "\t" + (icon ? "1" : "0");
}

// Stops every thread of the process, as a hang stops its window's.
bool StopThreadsOf(DWORD processId) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  bool stopped = false;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    if (HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID)) {
      stopped = SuspendThread(thread) != static_cast<DWORD>(-1) || stopped;
      CloseHandle(thread);
    }
  }
  CloseHandle(snapshot);
  return stopped;
}

std::string Serve(Program& program, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  long long milliseconds = 0;
  if (command == "start") {
    // The rest of the line, spaces and all.
    std::string exe;
    std::getline(words >> std::ws, exe);
    const DWORD error = program.start(Wide(exe));
    return error == ERROR_SUCCESS ? "start " + std::to_string(program.id())
                                  : "start 0 " + std::to_string(error);
  }
  if (command == "open") {
    std::string file;
    std::getline(words >> std::ws, file);
    const DWORD error = program.open(Expanded(Wide(file)));
    return error == ERROR_SUCCESS ? "open " + std::to_string(program.id())
                                  : "open 0 " + std::to_string(error);
  }
  if (command == "run") {
    std::string commandLine;
    words >> milliseconds;
    std::getline(words >> std::ws, commandLine);
    return "run " + Run(Expanded(Wide(commandLine)), std::chrono::milliseconds(milliseconds));
  }
  if (command == "unix") {
    std::string path;
    std::getline(words >> std::ws, path);
    return "unix " + UnixPath(Wide(path));
  }
  if (command == "registry") {
    std::string rest;
    std::getline(words >> std::ws, rest);
    const auto tab = rest.find('\t');
    const auto text = RegistryText(Wide(rest.substr(0, tab)),
                                   tab == std::string::npos ? L"" : Wide(rest.substr(tab + 1)));
    return text ? "registry " + Escaped(*text) : "registry none";
  }
  if (command == "exit") {
    if (!program.started()) return "exit none";
    words >> milliseconds;
    const auto code = program.exitCode(std::chrono::milliseconds(milliseconds));
    return code ? "exit " + std::to_string(*code) : "exit running";
  }
  if (command == "box") {
    words >> milliseconds;
    HWND box =
        WaitFor(std::chrono::milliseconds(milliseconds), [&] { return VisibleBox(program); });
    if (box == nullptr) return "box none";
    // Its text is set once it is shown; a moment lets it be drawn too.
    std::this_thread::sleep_for(200ms);
    return "box " + IconOf(box) + "\t" + Escaped(TextOf(box)) + "\t" + Escaped(BoxText(box));
  }
  if (command == "ok") {
    HWND box = VisibleBox(program);
    if (box == nullptr) return "ok 0";
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    return "ok 1";
  }
  if (command == "again") {
    words >> milliseconds;
    std::string exe;
    std::getline(words >> std::ws, exe);
    DWORD error = ERROR_SUCCESS;
    const std::optional<PROCESS_INFORMATION> second = StartIn(Wide(exe), error);
    if (!second) return "again 0 " + std::to_string(error);
    std::string answer = "again running";
    if (WaitForSingleObject(second->hProcess, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(second->hProcess, &code);
      answer = "again " + std::to_string(code);
    }
    CloseHandle(second->hProcess);
    return answer;
  }
  if (command == "resources") {
    std::string exe;
    std::getline(words >> std::ws, exe);
    return "resources " + Resources(Wide(exe));
  }
  if (command == "windows") {
    int count = 0;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
          if (IsWindowVisible(window) && ClassOf(window) == Utf8(kMainWindowClass))
            ++*reinterpret_cast<int*>(context);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return "windows " + std::to_string(count);
  }
  HWND main = program.topLevel(kMainWindowClass);
  if (command == "window") {
    words >> milliseconds;
    main = WaitFor(std::chrono::milliseconds(milliseconds), [&] {
      HWND found = program.topLevel(kMainWindowClass);
      return found != nullptr && IsWindowVisible(found) ? found : nullptr;
    });
    if (main != nullptr) return "window visible";
    return program.topLevel(kMainWindowClass) != nullptr ? "window hidden" : "window none";
  }
  if (main == nullptr) return command + " nowindow";
  if (command == "text" || command == "click" || command == "colour") {
    std::string name;
    words >> name;
    HWND control = ControlNamed(main, name);
    if (control == nullptr) return command + " nocontrol";
    if (command == "text") return "text " + Escaped(TextOf(control));
    if (command == "click") return "click " + std::to_string(PostMessageW(control, BM_CLICK, 0, 0));
    char colour[16];
    snprintf(colour, sizeof colour, "%06lx", ScreenPixel(CentreOf(control)) & 0xFFFFFFUL);
    return std::string("colour ") + colour;
  }
  if (command == "client") {
    RECT client{};
    GetClientRect(main, &client);
    const double scale = GetDpiForWindow(main) / 96.0;
    const LONG style = GetWindowLongW(main, GWL_STYLE);
    return "client " + std::to_string(std::lround(client.right / scale)) + " " +
           std::to_string(std::lround(client.bottom / scale)) + " " +
           std::to_string((style & WS_THICKFRAME) != 0) + " " +
           std::to_string((style & WS_MAXIMIZEBOX) != 0);
  }
  if (command == "places") return "places " + Places(main);
  DWORD owner = 0;
  GetWindowThreadProcessId(main, &owner);
  if (command == "owner") return "owner " + std::to_string(owner);
  if (command == "crash") {
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, owner);
    const bool ended = process != nullptr &&
                       TerminateProcess(process, static_cast<UINT>(EXCEPTION_ACCESS_VIOLATION));
    if (process != nullptr) CloseHandle(process);
    return ended ? "crash " + std::to_string(owner) : "crash 0";
  }
  if (command == "hang") return "hang " + std::to_string(StopThreadsOf(owner) ? owner : 0);
  if (command == "close") return "close " + std::to_string(PostMessageW(main, WM_CLOSE, 0, 0));
  if (command == "endsession") {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(main, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 20000, &result);
    return "endsession";
  }
  return "unknown " + command;
}

}  // namespace

int main() {
  Program program;
  Answer("ready");
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("quit", 0) == 0) break;
    if (!line.empty()) Answer(Serve(program, line));
  }
  Answer("quit");
  return 0;
}
