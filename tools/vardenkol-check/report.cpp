/*
 * Prints the checks in the order given, puts the fix and the commands under each failed one, and
 * returns the process's exit code: 0 when none failed, as for an empty list, else 1.
 */
#include <cstdio>

#include "check.h"

namespace vardenkol::check {

int Report(const std::vector<Check>& checks) {
  bool allPassed = true;
  for (const Check& check : checks) {
    std::printf("%s %s: %s\n", check.passed ? "[ ok ]" : "[FAIL]", check.subject.c_str(),
                check.found.c_str());
    allPassed = allPassed && check.passed;
    if (check.passed) continue;
    std::printf("         fix: %s\n", check.fix.c_str());
    for (const std::string& command : check.commands) {
      std::printf("         run: %s\n", command.c_str());
    }
  }
  std::printf(allPassed ? "all checks passed\n" : "some checks failed\n");
  return allPassed ? 0 : 1;
}

}  // namespace vardenkol::check
