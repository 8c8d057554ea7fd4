#pragma once

#include <cstdio>
#include <cstdlib>

namespace vardenkol::fuzz {

// Ends the run where an invariant breaks, naming it (libFuzzer keeps the input). `errorCode`,
// when given, is read only then: the audio library's last error tells why a call refused.
inline void Require(bool condition, const char* what, int (*errorCode)() = nullptr) {
  if (condition) return;
  if (errorCode != nullptr) {
    std::fprintf(stderr, "invariant broken: %s (error %d)\n", what, errorCode());
  } else {
    std::fprintf(stderr, "invariant broken: %s\n", what);
  }
  std::abort();
}

}  // namespace vardenkol::fuzz
