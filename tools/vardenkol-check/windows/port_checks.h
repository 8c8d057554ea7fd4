#pragma once

#include <string>
#include <vector>

#include "check.h"

namespace vardenkol::check {

// A serial port that Windows has now, as Device Manager lists it.
struct SerialPortName {
  std::string port;         // "COM3"
  std::string description;  // "USB Serial Port (COM3)"; empty where Windows gives none
};
std::vector<SerialPortName> SerialPorts();

// COM1 opens as the program opens it, or is held by the running program; otherwise why not,
// the ports there are and the Device Manager steps that make one of them COM1.
Check PortCheck();

}  // namespace vardenkol::check
