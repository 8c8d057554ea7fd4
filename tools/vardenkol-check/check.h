#pragma once

#include <string>

namespace vardenkol::check {

// One line of the installer's check: what was looked at, what was found, and, when it is
// wrong, how to put it right.
struct Check {
  std::string subject;
  bool passed = false;
  std::string found;
  std::string fix;
};

inline Check Passed(std::string subject, std::string found) {
  return {std::move(subject), true, std::move(found), {}};
}

inline Check Failed(std::string subject, std::string found, std::string fix) {
  return {std::move(subject), false, std::move(found), std::move(fix)};
}

}  // namespace vardenkol::check
