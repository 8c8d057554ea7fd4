#pragma once

#include <cstdint>
#include <string>

namespace vardenkol {

// The open-file dialog cmdOpenFile, with the properties the sound selection sets.
// Filter is "description|pattern"; FileName holds the last chosen path between uses.
class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;

  // Shows the dialog modally. On confirmation FileName holds the chosen path; a cancel
  // throws Failure and leaves FileName as it was.
  virtual void ShowOpen() = 0;

  // Always set by the sound selection, so a cancel always fails.
  bool CancelError = false;
  std::uint32_t Flags = 0;
  std::string DialogTitle;
  std::string Filter;
  std::string FileName;
};

}  // namespace vardenkol
