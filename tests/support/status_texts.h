#pragma once

#include <string>

namespace vardenkol::testing {

// The status line's texts about the link, as the operator reads them.
inline const std::string kChecking = "Verbinding met de externe interface controleren... (COM1)";
inline const std::string kFound = "Externe interface gevonden! Programma klaar voor gebruik.";
inline const std::string kNoAnswer =
    "Geen externe interface gevonden... Controleer kabel en voeding! (COM1)";
inline const std::string kPortFailed = "Geen COMpoort gevonden of al in gebruik. (COM1)";

}  // namespace vardenkol::testing
