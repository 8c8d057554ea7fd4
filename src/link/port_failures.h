#pragma once

#include <string>

#include "core/failure.h"

namespace vardenkol {

// What a serial port's failures say, the same on every platform: the operator reads them in
// a box, in Dutch. `number` is the port's, as in COM1.

std::string PortName(int number);

Failure PortNotFound(int number);
Failure PortInUse(int number);
// Any other refusal, with the system's reason.
Failure PortNotOpened(int number, const std::string& reason);
Failure PortNotSetUp(int number, const std::string& reason);
Failure PortNotOpen(int number);
Failure PortWriteFailed(int number);
// The line went away while open; `reason` where the system gives one.
Failure PortLineLost(int number, const std::string& reason = {});

}  // namespace vardenkol
