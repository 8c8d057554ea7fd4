#pragma once

#include <string>

#include "core/open_file_dialog.h"

namespace vardenkol {

class Reporter;
class WinSpeakersWindow;

// The open-file dialog as Windows's own. Its Flags are the dialog's own flags, as the
// sound selection sets them. A chosen path that settings.dat cannot hold in the ANSI code
// page is refused with a box and counts as a cancel, so that it is never stored mangled.
class WinOpenFileDialog : public OpenFileDialog {
 public:
  WinOpenFileDialog(WinSpeakersWindow& window, Reporter& reports)
      : window_(window), reports_(reports) {}

  void ShowOpen() override;

 private:
  WinSpeakersWindow& window_;
  Reporter& reports_;
};

// "description|pattern|description|pattern", patterns like "*.wav;*.wave", as the dialog's
// pairs of strings, each ended by a NUL, and the list by one more.
std::wstring DialogFilter(const std::string& filter);

}  // namespace vardenkol
