#pragma once

namespace vardenkol {

// Ends the program at once: nothing on the stack resumes.
class ProgramExit {
 public:
  virtual ~ProgramExit() = default;

  [[noreturn]] virtual void endProgram(int exitCode) = 0;
};

}  // namespace vardenkol
