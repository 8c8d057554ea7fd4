#pragma once

#include <string>

#include "core/serial_port.h"
#include "link/line_settings.h"

namespace vardenkol {

// The program's serial port on Win32's communications API: COMn is opened as \\.\COMn.
// Reads and writes never wait for the line; a port that goes away while open is closed at
// once and reported by the next read or write.
class WindowsComPort : public SerialPort {
 public:
  WindowsComPort() = default;
  ~WindowsComPort() override;
  WindowsComPort(const WindowsComPort&) = delete;
  WindowsComPort& operator=(const WindowsComPort&) = delete;

  void setCommPort(int number) override;
  void setSettings(const std::string& settings) override;
  void setInputLen(int length) override;

  bool portOpen() const override;
  void setPortOpen(bool open) override;

  std::string input() override;
  void output(const std::string& bytes) override;
  std::string refusalReason() const override;
  // The system's code behind the last refused open (GetLastError); 0 after one that worked.
  unsigned long openError() const { return openError_; }

 private:
  void open();
  void close();
  // Fails when the port is not open.
  void checkOpen() const;
  // Closes a port whose line went away and fails with the system's reason.
  [[noreturn]] void lose(unsigned long error);

  int number_ = 1;
  LineSettings settings_;
  int inputLen_ = 0;
  void* handle_ = nullptr;       // the open port's HANDLE; null while closed
  unsigned long openError_ = 0;  // why the last open failed; 0 after one that succeeded
};

}  // namespace vardenkol
