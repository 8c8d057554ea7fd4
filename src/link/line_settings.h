#pragma once

#include <optional>
#include <string>

namespace vardenkol {

// The line settings of a serial port as written in the text "19200,N,8,1", free of any
// port class, so that each platform's port sets its own line up from them.
struct LineSettings {
  enum class Parity { None, Even, Odd, Mark, Space };
  enum class StopBits { One, OneAndHalf, Two };

  int baudRate = 19200;
  Parity parity = Parity::None;
  int dataBits = 8;
  StopBits stopBits = StopBits::One;
};

// Baud rate, parity (N, E, O, M or S), data bits (5 to 8) and stop bits (1, 1.5 or 2),
// separated by commas; nothing when the text is not of that form.
std::optional<LineSettings> ParseLineSettings(const std::string& text);

// What every port's setters take, each checked alike: throws Failure naming the value that
// is out of its range.
LineSettings CheckedLineSettings(const std::string& text);
int CheckedPortNumber(int number);   // 1 or more
int CheckedInputLength(int length);  // 0 or more: 0 reads everything there is

}  // namespace vardenkol
