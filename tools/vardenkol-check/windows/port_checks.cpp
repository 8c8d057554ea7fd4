/*
 * Opens COM1 through the WindowsComPort class and, when that fails, turns the Windows error into a
 * reason and a fix. PortCheck tells a port in use from a missing one and from one that fails
 * otherwise; for the last two it calls SerialPorts. That function joins the registry's map of
 * serial ports with the friendly names from PortDescriptions, and its sorted list goes into both
 * the finding and the steps of the fix.
 */
#include "port_checks.h"

#include <windows.h>
// Windows's headers after windows.h.
#include <setupapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <map>

#include "core/failure.h"
#include "link/windows/com_port.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol::check {
namespace {

// GUID_DEVCLASS_PORTS, spelt out so that no GUID library is needed.
constexpr GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// 19200 baud, no parity, eight data bits and one stop bit; the passing line shows the same text.
constexpr const char* kLineSettings = "19200,N,8,1";
constexpr const wchar_t* kProgram = L"vardenkol-audio-control.exe";

// Reads a text value of at most 255 characters. The size passed leaves out the last character of
// the zeroed buffer, so the text ends even if the registry stored it without a terminator. A
// missing, longer or differently typed value gives an empty string.
std::wstring RegistryText(HKEY key, const wchar_t* value) {
  wchar_t text[256] = {};
  DWORD size = sizeof text - sizeof(wchar_t);
  DWORD type = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    return {};
  }
  return text;
}

// Device Manager's names of the ports, by their COM name.
std::map<std::wstring, std::wstring> PortDescriptions() {
  std::map<std::wstring, std::wstring> descriptions;
  // DIGCF_PRESENT leaves out adapters that Windows remembers but that are not plugged in.
  const HDEVINFO devices = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
  if (devices == INVALID_HANDLE_VALUE) return descriptions;
  SP_DEVINFO_DATA device{};
  // SetupDiEnumDeviceInfo refuses a structure whose size is not set.
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
    const HKEY key =
        SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    // This call reports failure with INVALID_HANDLE_VALUE, not with null as other registry calls
    // might suggest.
    if (key == INVALID_HANDLE_VALUE) continue;
    const std::wstring port = RegistryText(key, L"PortName");
    RegCloseKey(key);
    wchar_t name[256] = {};
    // A port without a friendly name is left out of the map; SerialPorts still lists it, with an
    // empty description.
    if (port.empty() ||
        !SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                           reinterpret_cast<BYTE*>(name),
                                           sizeof name - sizeof(wchar_t), nullptr)) {
      continue;
    }
    descriptions[port] = name;
  }
  SetupDiDestroyDeviceInfoList(devices);
  return descriptions;
}

// Looks for the program by file name alone, ignoring case, so a copy run from another folder
// counts as well. Without a snapshot it answers false, and PortCheck then blames another program.
bool ProgramRuns() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W process{};
  process.dwSize = sizeof process;
  bool found = false;
  for (bool more = Process32FirstW(snapshot, &process); more && !found;
       more = Process32NextW(snapshot, &process)) {
    found = lstrcmpiW(process.szExeFile, kProgram) == 0;
  }
  CloseHandle(snapshot);
  return found;
}

// The friendly name usually holds the COM name already, as in "USB Serial Port (COM3)", so the
// bare name is used only where there is none.
std::string Listed(const std::vector<SerialPortName>& ports) {
  std::string list;
  for (const SerialPortName& port : ports) {
    if (!list.empty()) list += ", ";
    list += port.description.empty() ? port.port : port.description;
  }
  return list;
}

std::string PortsFound(const std::vector<SerialPortName>& ports) {
  return ports.empty() ? "no serial port at all" : "its serial ports: " + Listed(ports);
}

// Takes the first port as its example, so the list's order shows: with COM3 and COM10 it names
// COM3.
std::string MakeComOneFix(const std::vector<SerialPortName>& ports) {
  if (ports.empty()) {
    return "plug the interface's USB-serial adapter in; if Device Manager then lists it under "
           "Other devices with a warning sign, install the adapter's driver";
  }
  return "in Device Manager (Windows+X > Device Manager) open Ports (COM & LPT), double-click "
         "the interface's adapter (" +
         ports.front().port +
         " or another of those listed), and on the Port Settings tab press Advanced, set COM "
         "Port Number to COM1 and press OK twice; then unplug the adapter and plug it in again";
}

}  // namespace

std::vector<SerialPortName> SerialPorts() {
  std::vector<SerialPortName> ports;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return ports;
  }
  const std::map<std::wstring, std::wstring> descriptions = PortDescriptions();
  for (DWORD index = 0;; ++index) {
    wchar_t device[256] = {};
    // This length counts characters while portSize counts bytes. RegEnumValueW overwrites both
    // with what it read, so they are set anew on each round; otherwise a short name would shrink
    // the room for the next.
    DWORD deviceLength = 255;
    wchar_t port[64] = {};
    DWORD portSize = sizeof port - sizeof(wchar_t);
    DWORD type = 0;
    const LONG result = RegEnumValueW(key, index, device, &deviceLength, nullptr, &type,
                                      reinterpret_cast<BYTE*>(port), &portSize);
    if (result == ERROR_NO_MORE_ITEMS) break;
    // Skips a single bad value; the index still moves on, so the loop reaches the end of the list.
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    // Only a port that answers by its name now: the map may still hold one taken away.
    wchar_t target[512] = {};
    if (QueryDosDeviceW(port, target, 512) == 0) continue;
    const auto description = descriptions.find(port);
    ports.push_back({Utf8(port), description == descriptions.end() ? std::string()
                                                                   : Utf8(description->second)});
  }
  RegCloseKey(key);
  // COM2 before COM10.
  std::sort(ports.begin(), ports.end(), [](const SerialPortName& a, const SerialPortName& b) {
    // Compares length before text: "COM2" has 4 characters and "COM10" has 5, whereas plain text
    // order would put "COM10" first.
    return std::pair(a.port.size(), a.port) < std::pair(b.port.size(), b.port);
  });
  return ports;
}

Check PortCheck() {
  const std::string subject = "port COM1";
  WindowsComPort port;
  port.setCommPort(1);
  port.setSettings(kLineSettings);
  try {
    // A refused open throws Failure. After a good one the port is closed at once, so that the
    // check does not keep it from the program.
    port.setPortOpen(true);
    port.setPortOpen(false);
    return Passed(subject, "opens as the program opens it (" + std::string(kLineSettings) + ")");
  } catch (const Failure& failure) {
    const std::string found = std::string("the program's open fails: ") + failure.what() + " (" +
                              port.refusalReason() + ")";
    switch (port.openError()) {
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        // A port in use is no fault while the program itself runs, so the process list is looked
        // at only after the open was refused.
        if (ProgramRuns())
          return Passed(subject, "held by the running vardenkol-audio-control.exe");
        return Failed(subject, found,
                      "close the program that holds COM1 (a terminal program, or software of "
                      "the adapter or of a phone), then run this check again");
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND: {
        // Listed only now, as a port that opens needs no list.
        const std::vector<SerialPortName> ports = SerialPorts();
        return Failed(subject, "Windows has no COM1; " + PortsFound(ports), MakeComOneFix(ports),
                      {"devmgmt.msc"});
      }
      default: {
        // A COM1 that is no serial port, or one that refuses the line (a built-in port
        // without its chip, a broken adapter).
        const std::vector<SerialPortName> ports = SerialPorts();
        return Failed(subject, found + "; " + PortsFound(ports),
                      "if COM1 is not the interface's adapter, " + MakeComOneFix(ports) +
                          "; if it is, unplug it and plug it in again",
                      {"devmgmt.msc"});
      }
    }
  }
}

}  // namespace vardenkol::check
