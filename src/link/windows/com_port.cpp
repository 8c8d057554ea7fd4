/*
 * Drives a serial port through Win32 handles. The setters only store checked values; opening turns
 * the number into a device path and applies the line settings before the handle is kept. Reading
 * and writing need an open port, and a system error in either closes it and throws, so the port
 * has to be opened again before further use. A refused open leaves its system code behind for the
 * reason to be asked later.
 */
#include "link/windows/com_port.h"

#include <windows.h>

#include <algorithm>

#include "link/port_failures.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {
namespace {

// The return after the switch serves a value that is none of the enumerators.
BYTE DcbParity(LineSettings::Parity parity) {
  switch (parity) {
    case LineSettings::Parity::None:
      return NOPARITY;
    case LineSettings::Parity::Even:
      return EVENPARITY;
    case LineSettings::Parity::Odd:
      return ODDPARITY;
    case LineSettings::Parity::Mark:
      return MARKPARITY;
    case LineSettings::Parity::Space:
      return SPACEPARITY;
  }
  return NOPARITY;
}

BYTE DcbStopBits(LineSettings::StopBits stopBits) {
  switch (stopBits) {
    case LineSettings::StopBits::One:
      return ONESTOPBIT;
    case LineSettings::StopBits::OneAndHalf:
      return ONE5STOPBITS;
    case LineSettings::StopBits::Two:
      return TWOSTOPBITS;
  }
  return ONESTOPBIT;
}

// The line as the settings say, with no flow control: the box sends whenever it likes, and
// nothing it does with the modem lines may hold our bytes back.
bool SetLine(HANDLE port, const LineSettings& settings) {
  DCB line{};
  line.DCBlength = sizeof line;
  // The driver's present state is read first, so that fields not set below keep their values when
  // the whole block is written back.
  if (!GetCommState(port, &line)) return false;
  line.BaudRate = static_cast<DWORD>(settings.baudRate);
  line.ByteSize = static_cast<BYTE>(settings.dataBits);
  line.Parity = DcbParity(settings.parity);
  line.StopBits = DcbStopBits(settings.stopBits);
  line.fBinary = TRUE;
  line.fParity = settings.parity != LineSettings::Parity::None;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fDsrSensitivity = FALSE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fErrorChar = FALSE;
  line.fNull = FALSE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  line.fAbortOnError = FALSE;
  if (!SetCommState(port, &line)) return false;
  // A read returns at once with what has arrived, nothing included.
  COMMTIMEOUTS timeouts{};
  // MAXDWORD has this effect only while both total read timeouts are zero, as the braces above
  // leave them.
  timeouts.ReadIntervalTimeout = MAXDWORD;
  return SetCommTimeouts(port, &timeouts) != 0;
}

}  // namespace

WindowsComPort::~WindowsComPort() {
  close();
}

void WindowsComPort::setCommPort(int number) {
  number_ = CheckedPortNumber(number);
}

// Stored for the next open; a line already open keeps the settings it has.
void WindowsComPort::setSettings(const std::string& settings) {
  settings_ = CheckedLineSettings(settings);
}

void WindowsComPort::setInputLen(int length) {
  inputLen_ = CheckedInputLength(length);
}

bool WindowsComPort::portOpen() const {
  return handle_ != nullptr;
}

void WindowsComPort::setPortOpen(bool open) {
  if (open) {
    this->open();
  } else {
    close();
  }
}

std::string WindowsComPort::input() {
  checkOpen();
  // Also clears a line error (framing, overrun), which would otherwise stop further reads.
  DWORD errors = 0;
  // lose() throws, so the code after it runs only with an open handle.
  if (!ClearCommError(handle_, &errors, nullptr)) lose(GetLastError());
  std::string received;
  char buffer[4096];
  for (;;) {
    // With an input length of 5000 the first read may take 4096 bytes and the next 904; then no
    // room is left and the loop ends. A length of 0 sets no limit, and the loop runs until nothing
    // is waiting.
    const std::size_t room =
        inputLen_ > 0
            ? std::min(sizeof buffer, static_cast<std::size_t>(inputLen_) - received.size())
            : sizeof buffer;
    if (room == 0) break;
    DWORD count = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(room), &count, nullptr)) {
      lose(GetLastError());
    }
    if (count == 0) break;
    received.append(buffer, count);
  }
  return received;
}

void WindowsComPort::output(const std::string& bytes) {
  checkOpen();
  std::size_t sent = 0;
  // A write may take only part of the bytes, so the next one starts behind those already sent.
  while (sent < bytes.size()) {
    DWORD count = 0;
    if (!WriteFile(handle_, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &count,
                   nullptr)) {
      lose(GetLastError());
    }
    // A write that succeeds without taking a byte counts as a lost line; otherwise this loop could
    // turn forever.
    if (count == 0) lose(ERROR_WRITE_FAULT);
    sent += count;
  }
}

std::string WindowsComPort::refusalReason() const {
  return openError_ != 0 ? SystemErrorText(openError_) : std::string();
}

void WindowsComPort::open() {
  // Opening an open port changes nothing, so new settings need a close first.
  if (handle_ != nullptr) return;
  // COM10 and above can be opened only with this prefix: 12 gives \\.\COM12.
  const std::wstring device = Wide("\\\\.\\" + PortName(number_));
  // Share mode 0 keeps the port exclusive: while it is open here, another open of it is refused.
  HANDLE port = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    openError_ = GetLastError();
    switch (openError_) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
        throw PortNotFound(number_);
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
        throw PortInUse(number_);
      default:
        throw PortNotOpened(number_, SystemErrorText(openError_));
    }
  }
  if (!SetLine(port, settings_)) {
    // Read before CloseHandle, which may overwrite the thread's last error.
    openError_ = GetLastError();
    CloseHandle(port);
    throw PortNotSetUp(number_, SystemErrorText(openError_));
  }
  openError_ = 0;
  // Kept only once the line is set up, so a failed open leaves portOpen() false.
  handle_ = port;
}

void WindowsComPort::close() {
  if (handle_ == nullptr) return;
  CloseHandle(handle_);
  handle_ = nullptr;
}

void WindowsComPort::checkOpen() const {
  if (handle_ == nullptr) throw PortNotOpen(number_);
}

// The port is closed before the throw, so whoever catches the failure already finds portOpen()
// false.
void WindowsComPort::lose(unsigned long error) {
  close();
  throw PortLineLost(number_, SystemErrorText(error));
}

}  // namespace vardenkol
