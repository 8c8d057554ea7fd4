#pragma once

#include <QStringList>
#include <string>

#include "core/open_file_dialog.h"

class QWidget;

namespace vardenkol {

// The open-file dialog as Qt's own file dialog (not the desktop's), so the window's timers
// keep ticking while it is open.
class QtOpenFileDialog : public OpenFileDialog {
 public:
  static constexpr std::uint32_t kFileMustExist = 0x1000;

  explicit QtOpenFileDialog(QWidget* parent) : parent_(parent) {}

  void ShowOpen() override;

 private:
  QWidget* parent_ = nullptr;
};

// "description|pattern|description|pattern" with patterns like "*.wav;*.wave", as Qt's
// name filters "description (*.wav *.wave)".
QStringList QtNameFilters(const std::string& filter);

}  // namespace vardenkol
