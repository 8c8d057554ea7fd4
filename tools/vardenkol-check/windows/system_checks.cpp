/*
 * Looks at the Windows side of an installation: playback speakers, a writable program folder,
 * start at login, download marks and sleep. Each check asks Windows directly and returns one
 * result with a fix, some with commands to paste. The start at login takes two calls:
 * FindStartEntries sorts what it finds into this copy and other copies, and StartAtLoginCheck
 * judges those two lists. Paths are UTF-8 in the interface and are widened just before a Windows
 * call.
 */
#include "system_checks.h"

#include <windows.h>
// Windows's headers after windows.h.
#include <objidl.h>
#include <powrprof.h>
#include <shlobj.h>

#include <filesystem>

#include "audio/windows/default_endpoint.h"
#include "core/file_names.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol::check {
namespace {

namespace fs = std::filesystem;

// GUIDs spelt out so that no GUID library is needed.
constexpr GUID kShellLink = {
    0x00021401, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kShellLinkInterface = {
    0x000214f9, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kPersistFile = {
    0x0000010b, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// The subgroup and the setting below it belong together: SleepCheck passes both to name one value
// of the power plan.
constexpr GUID kSleepSubgroup = {
    0x238c9fa8, 0x0aad, 0x41ed, {0x83, 0xf4, 0x97, 0xbe, 0x24, 0x2c, 0x8f, 0x20}};
constexpr GUID kStandbyTimeout = {
    0x29f6c1db, 0x86da, 0x48c5, {0x9f, 0xdb, 0xf2, 0xb6, 0x7b, 0x1f, 0x44, 0xda}};

constexpr const char* kProgram = "vardenkol-audio-control.exe";
constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The fix in StartAtLoginCheck writes this same value name, so the entry it makes is found by the
// next run.
constexpr const wchar_t* kRunEntry = L"Vardenkol Audio Control";

std::string ProgramPath(const std::string& programDirectory) {
  return RPP(programDirectory) + kProgram;
}

// Compares the files themselves first, so a short name or another spelling of the path still
// matches. That fails for a file that does not exist; the text comparison then lets two equal
// paths match, whatever their case.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  std::error_code error;
  return fs::equivalent(a, b, error) || lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The program that a shortcut starts; empty where it is none.
std::wstring ShortcutTarget(const fs::path& shortcut) {
  // COM must be initialised on this thread, which FindStartEntries does; otherwise no link object
  // is made and the target is empty.
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(kShellLink, nullptr, CLSCTX_INPROC_SERVER, kShellLinkInterface,
                              reinterpret_cast<void**>(&link)))) {
    return {};
  }
  std::wstring target;
  IPersistFile* file = nullptr;
  // The same object is asked for its file side: Load reads the shortcut into it, and link then
  // gives the path. Both references are released, whatever failed in between.
  if (SUCCEEDED(link->QueryInterface(kPersistFile, reinterpret_cast<void**>(&file)))) {
    wchar_t path[MAX_PATH] = {};
    if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, 0))) {
      target = path;
    }
    file->Release();
  }
  link->Release();
  return target;
}

// The program a Run entry's command line starts: its first word, quoted or not.
std::wstring CommandProgram(const std::wstring& command) {
  if (!command.empty() && command.front() == L'"') {
    // For "C:\A B\p.exe" -x the closing quote is at index 13, so 12 characters from index 1 are
    // taken: C:\A B\p.exe. Without a closing quote the count is huge, and the rest of the text is
    // taken.
    return command.substr(1, command.find(L'"', 1) - 1);
  }
  // Without a space find gives npos, and the whole command is the program.
  return command.substr(0, command.find(L' '));
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string joined;
  for (const std::string& text : texts) joined += (joined.empty() ? "" : "; ") + text;
  return joined;
}

// A PowerShell literal for the command lines below.
std::string PowerShellText(const std::string& text) {
  // PowerShell expands nothing between single quotes, so a $ in a folder name stays as it is; only
  // the quote itself must be doubled: it's becomes 'it''s'.
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

Check SpeakerCheck() {
  const std::string subject = "playback device";
  const PlaybackEndpoint endpoint = FindDefaultEndpoint();
  // Without a default device the check fails here, before other devices are looked at.
  if (!endpoint.found) {
    return Failed(subject, endpoint.error,
                  "connect the 7.1 sound card; then in Control Panel > Sound > Playback select "
                  "it and press Set Default",
                  {"control mmsys.cpl"});
  }
  // Shared by the three results below, so a device reads the same in each.
  const auto described = [](const PlaybackEndpoint& device) {
    return device.name + ", " + std::to_string(device.channels) + " channels (" +
           SpeakerNames(device) + ")";
  };
  if (IsSevenOneSurround(endpoint)) {
    return Passed(subject, described(endpoint) + ": one speaker for each channel");
  }
  // As the library does: a device with the 7.1 speakers over a default without them.
  for (const PlaybackEndpoint& other : FindActiveEndpoints()) {
    if (IsSevenOneSurround(other)) {
      return Passed(subject, "the program plays on " + described(other) +
                                 ", as the default device " + endpoint.name +
                                 " lacks the 7.1 speakers");
    }
  }
  return Failed(subject,
                described(endpoint) +
                    ": not the speakers of 7.1 Surround, and no device has them, so Windows "
                    "refuses the eight channels or mixes them into these",
                SevenOneSurroundFix(endpoint.name), {"control mmsys.cpl"});
}

Check FolderCheck(const std::string& programDirectory) {
  const std::string subject = "program folder";
  // The process ID gives two checks running at once different names, and CREATE_NEW fails rather
  // than overwrite a file that is already there.
  const std::wstring probe =
      Wide(RPP(programDirectory) + "vardenkol-check-" + std::to_string(GetCurrentProcessId()));
  const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Failed(subject,
                  programDirectory + " takes no new file (" + SystemErrorText(GetLastError()) +
                      "): \"Instellingen opslaan\" cannot save settings.dat",
                  "put the program's folder where your account may write (not under C:\\Program "
                  "Files), or give your account Modify in the folder's Properties > Security > "
                  "Edit");
  }
  // Closing also deletes the probe, by FILE_FLAG_DELETE_ON_CLOSE, so nothing is left in the
  // folder.
  CloseHandle(file);
  return Passed(subject, programDirectory + " takes new files: the settings can be saved");
}

// Gathers the ways this PC starts the program at login: shortcuts in two Startup folders and a Run
// value under two registry roots. It judges nothing; a source that cannot be read adds no entry.
StartEntries FindStartEntries(const std::string& programDirectory) {
  const std::wstring program = Wide(ProgramPath(programDirectory));
  StartEntries entries;
  const auto add = [&](const std::wstring& target, const std::string& entry) {
    (SameFile(target, program) ? entries.here : entries.elsewhere)
        .push_back(entry + " starts " + Utf8(target));
  };
  // Success includes S_FALSE, for a thread where COM was already initialised, and that call too
  // must be matched by CoUninitialize. A failed call must not be, hence the flag.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // The user's own Startup folder and the one for all users.
  for (const int folder : {CSIDL_STARTUP, CSIDL_COMMON_STARTUP}) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) continue;
    std::error_code error;
    for (const auto& file : fs::directory_iterator(path, error)) {
      if (lstrcmpiW(file.path().extension().c_str(), L".lnk") != 0) continue;
      const std::wstring target = ShortcutTarget(file.path());
      // Compares only the file name, so shortcuts to copies in other folders are kept too; add
      // then sorts them by full path.
      if (lstrcmpiW(fs::path(target).filename().c_str(), Wide(kProgram).c_str()) == 0) {
        add(target, "the shortcut " + Utf8(file.path().wstring()));
      }
    }
  }
  if (com) CoUninitialize();
  for (const auto& [root, name] :
       {std::pair{HKEY_CURRENT_USER, "HKCU"}, std::pair{HKEY_LOCAL_MACHINE, "HKLM"}}) {
    wchar_t command[1024] = {};
    DWORD size = sizeof command - sizeof(wchar_t);
    // The Run value is found by its name, not by its program: whatever it starts counts, and a
    // target other than this copy goes to elsewhere.
    if (RegGetValueW(root, kRunKey, kRunEntry, RRF_RT_REG_SZ, nullptr, command, &size) ==
        ERROR_SUCCESS) {
      add(CommandProgram(command),
          std::string(name) + "\\" + Utf8(kRunKey) + "\\" + Utf8(kRunEntry));
    }
  }
  return entries;
}

Check StartAtLoginCheck(const StartEntries& entries, const std::string& programDirectory) {
  const std::string subject = "start at login";
  const std::string program = ProgramPath(programDirectory);
  // Other copies are judged first, so one of them fails the check even when this copy is entered
  // correctly.
  if (!entries.elsewhere.empty()) {
    return Failed(
        subject, Joined(entries.elsewhere) + ": another copy starts at login",
        "remove it (Task Manager > Startup shows each), so that only " + program + " starts");
  }
  // A shortcut and a Run entry for the same copy, for example, make two.
  if (entries.here.size() > 1) {
    return Failed(subject, Joined(entries.here) + ": the program would start twice",
                  "keep one: remove the shortcut from the Startup folder (Windows+R, "
                  "shell:startup), or the Run entry");
  }
  // The command escapes a pair of quotes around the path, so they are stored in the value. A
  // folder with spaces then stays one word at login, and CommandProgram reads it back whole.
  if (entries.here.empty()) {
    return Failed(subject, "nothing starts " + program + " at login",
                  "press Windows+R, type shell:startup and press Enter, and in the folder that "
                  "opens make a shortcut to " +
                      program + " (right-click > New > Shortcut)",
                  {"reg add \"HKCU\\" + Utf8(kRunKey) + "\" /v \"" + Utf8(kRunEntry) +
                   "\" /d \"\\\"" + program + "\\\"\" /f"});
  }
  return Passed(subject, entries.here.front());
}

Check DownloadMarkCheck(const std::string& programDirectory) {
  const std::string subject = "download mark";
  std::vector<std::string> marked;
  for (const char* name : {kProgram, "bass.dll", "vardenkol-check.exe"}) {
    // The mark is a second stream of the file, opened by adding its name after a colon.
    const std::wstring stream = Wide(RPP(programDirectory) + name + ":Zone.Identifier");
    const HANDLE file = CreateFileW(stream.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // No such stream and no such file end alike here: not marked. A missing bass.dll is a matter
    // for LibraryCheck.
    if (file == INVALID_HANDLE_VALUE) continue;
    char text[512] = {};
    DWORD count = 0;
    // Reads at most 511 bytes. If the read fails, count stays 0 and the file does not count as
    // marked.
    ReadFile(file, text, sizeof text - 1, &count, nullptr);
    CloseHandle(file);
    // Zones 3 and 4: the Internet and restricted sites, the ones Windows warns of.
    const std::string zone(text, count);
    if (zone.find("ZoneId=3") != std::string::npos || zone.find("ZoneId=4") != std::string::npos) {
      marked.push_back(name);
    }
  }
  if (marked.empty()) return Passed(subject, "no file of the program is marked as downloaded");
  std::string names;
  for (const std::string& name : marked) names += (names.empty() ? "" : ", ") + name;
  return Failed(subject,
                names +
                    " marked as downloaded from the Internet: Windows asks \"Open File - "
                    "Security Warning\" at each start, which holds a start at login up",
                "right-click each > Properties, tick Unblock on the General tab and press OK "
                "(next time: unblock the zip that way before unpacking it)",
                {"powershell -NoProfile -Command \"Get-ChildItem -LiteralPath " +
                 PowerShellText(programDirectory) + " | Unblock-File\""});
}

Check SleepCheck() {
  const std::string subject = "sleep on mains power";
  GUID* scheme = nullptr;
  DWORD seconds = 0;
  // One result serves both calls: the timeout is read only if the plan was found, and the tests
  // below see the first error. Windows allocates the plan's GUID, so it is freed here after its
  // last use.
  DWORD result = PowerGetActiveScheme(nullptr, &scheme);
  if (result == ERROR_SUCCESS) {
    result = PowerReadACValueIndex(nullptr, scheme, &kSleepSubgroup, &kStandbyTimeout, &seconds);
    LocalFree(scheme);
  }
  const std::string fix =
      "in Settings > System > Power & battery (Power & sleep), set \"When plugged in, put my "
      "device to sleep after\" to Never";
  const std::vector<std::string> commands = {"powercfg /change standby-timeout-ac 0"};
  // Windows always has power plans; a system without them (wine) has none that sleeps.
  if (result == ERROR_CALL_NOT_IMPLEMENTED) {
    return Passed(subject, "this system has no power plans, so none that sleeps");
  }
  if (result != ERROR_SUCCESS) {
    return Failed(subject, "the active power plan cannot be read: " + SystemErrorText(result), fix,
                  commands);
  }
  // Zero is how Windows stores "never", so it must not be reported as a time.
  if (seconds == 0) return Passed(subject, "the active power plan never sleeps on mains power");
  // Whole minutes, rounded down: 1800 seconds show as 30.
  return Failed(subject,
                "the PC goes to sleep after " + std::to_string(seconds / 60) +
                    " minute(s) on mains power, and the installation falls silent",
                fix, commands);
}

}  // namespace vardenkol::check
