/*
 * Words the failures of a serial port as Dutch sentences for the operator. The functions share the
 * port's name and hand back a Failure without throwing it, so the throw stays with the caller.
 */
#include "link/port_failures.h"

namespace vardenkol {
namespace {

std::string ThePort(int number) {
  return "De COMpoort " + PortName(number);
}

}  // namespace

// The Windows port also builds its device path from this name, so it is more than display text.
std::string PortName(int number) {
  return "COM" + std::to_string(number);
}

Failure PortNotFound(int number) {
  return Failure(ThePort(number) + " is niet gevonden.");
}

Failure PortInUse(int number) {
  return Failure(ThePort(number) + " is al in gebruik of niet toegankelijk.");
}

Failure PortNotOpened(int number, const std::string& reason) {
  return Failure(ThePort(number) + " kan niet worden geopend: " + reason);
}

Failure PortNotSetUp(int number, const std::string& reason) {
  return Failure(ThePort(number) + " kan niet worden ingesteld: " + reason);
}

Failure PortNotOpen(int number) {
  return Failure(ThePort(number) + " is niet open.");
}

Failure PortWriteFailed(int number) {
  return Failure("Schrijven naar de COMpoort " + PortName(number) + " is mislukt.");
}

// For port 3 an empty reason ends the sentence at "op COM3 is verbroken."; otherwise a colon and
// the reason follow.
Failure PortLineLost(int number, const std::string& reason) {
  const std::string lost = "De verbinding met de externe interface op " + PortName(number);
  return Failure(reason.empty() ? lost + " is verbroken." : lost + " is verbroken: " + reason);
}

}  // namespace vardenkol
