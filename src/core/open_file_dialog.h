#pragma once

#include <cstdint>
#include <string>

namespace vardenkol {

inline constexpr int kCancelError = 32755;

// The open-file dialog cmdOpenFile, with the properties the sound selection sets.
// Filter is "description|pattern"; FileName holds the last chosen path between uses.
class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;

  // Shows the dialog modally. On confirmation FileName holds the chosen path; on
  // cancel, with CancelError set, throws Failure numbered kCancelError.
  virtual void ShowOpen() = 0;

  bool CancelError = false;
  std::uint32_t Flags = 0;
  std::string DialogTitle;
  std::string Filter;
  std::string FileName;
};

}  // namespace vardenkol
