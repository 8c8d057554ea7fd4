#pragma once

#include <QSerialPort>
#include <optional>
#include <string>

namespace vardenkol {

// The line settings of a serial port as written in the text "19200,N,8,1".
struct LineSettings {
  qint32 baudRate = 19200;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Baud rate, parity (N, E, O, M or S), data bits (5 to 8) and stop bits (1, 1.5 or 2),
// separated by commas; nothing when the text is not of that form.
std::optional<LineSettings> ParseLineSettings(const std::string& text);

}  // namespace vardenkol
