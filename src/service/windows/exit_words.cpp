#include "service/windows/exit_words.h"

#include <cstdio>

namespace vardenkol {
namespace {

struct KnownExit {
  unsigned long code;
  const char* words;
};

// The ends a crash gives, and the two a process is given from outside.
constexpr KnownExit kKnownExits[] = {
    {0xC0000005UL, "an access violation"},
    {0xC00000FDUL, "a stack overflow"},
    {0xC0000409UL, "a fast fail (a buffer overrun, or an abort)"},
    {0xC0000374UL, "a damaged heap"},
    {0xC000001DUL, "an illegal instruction"},
    {0xC0000094UL, "an integer division by zero"},
    {0xC0000006UL, "a page of the program that could not be read"},
    {0xC0000017UL, "a lack of memory"},
    {0xC000013AUL, "Ctrl+C"},
    {0x80000003UL, "a breakpoint"},
    {3UL, "an abort"},
    {1UL, "an end from outside (as Task Manager's End task) or an error"},
};

}  // namespace

std::string ExitInWords(unsigned long exitCode) {
  char code[32];
  // The system's codes are known by their hexadecimal form, small ones by their number.
  std::snprintf(code, sizeof code, exitCode >= 0x10000UL ? "0x%08lX" : "%lu", exitCode);
  for (const KnownExit& known : kKnownExits) {
    if (known.code == exitCode) return std::string(known.words) + " (exit code " + code + ")";
  }
  return std::string("exit code ") + code;
}

}  // namespace vardenkol
