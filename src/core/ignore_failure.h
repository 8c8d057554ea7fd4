#pragma once

#include <exception>

namespace vardenkol {

// Runs a step in the ignore-and-continue style: a failure abandons the step and
// the caller goes on with the next one. Returns whether the step ran to its end.
template <typename Step>
bool IgnoreFailure(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace vardenkol
