#pragma once

#include <QSerialPort>
#include <QSocketNotifier>
#include <string>

#include "core/serial_port.h"
#include "link/line_settings.h"

namespace vardenkol {

// The program's serial port on Qt SerialPort. Reads and writes never wait for the line;
// a port that goes away while open is closed at once and reported by the next read or write.
class ComPort : public SerialPort {
 public:
  explicit ComPort(std::string programDirectory);

  void setCommPort(int number) override;
  void setSettings(const std::string& settings) override;
  void setInputLen(int length) override;

  bool portOpen() const override;
  void setPortOpen(bool open) override;

  std::string input() override;
  void output(const std::string& bytes) override;
  std::string refusalReason() const override;

 private:
  void open();
  void close();
  // Fails when the port is not open, or went away since the last call.
  void checkLine();
  void lose();
  void closePort();

  std::string programDirectory_;
  int number_ = 1;
  // Where the port was first looked for: a port refused or gone is looked for there again,
  // never at the machine's own port that stands in for a missing com1.
  std::string entry_;
  LineSettings settings_;
  int inputLen_ = 0;
  QSerialPort port_;
  // Wakes on the descriptor's hang-up or error; a tty never raises priority data.
  QSocketNotifier hangUpWatch_{QSocketNotifier::Exception};
  bool lost_ = false;
};

}  // namespace vardenkol
