#pragma once

#include <string>

namespace vardenkol {

// The serial port Comport. Text is bytes: each char is one byte 0 to 255, 0 included.
// Every failure is a Failure with a description the operator can read.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Written while the port is closed.
  virtual void setCommPort(int number) = 0;
  virtual void setSettings(const std::string& settings) = 0;  // "19200,N,8,1"
  virtual void setInputLen(int length) = 0;                   // 0: Input returns everything

  virtual bool portOpen() const = 0;
  // Opening fails when the port is missing or in use; closing a closed port is harmless.
  // A port that went away may be opened again, by its name, once it is back.
  virtual void setPortOpen(bool open) = 0;

  // Returns at once with everything received since the last read. A port that went
  // away after it was opened fails here or in output, and is closed by then.
  virtual std::string input() = 0;
  // Sends exactly these bytes and returns at once.
  virtual void output(const std::string& bytes) = 0;
  // Why the port cannot be opened now, for the journal; empty when unknown.
  virtual std::string refusalReason() const { return {}; }
};

}  // namespace vardenkol
