#pragma once

#include "core/window.h"

class QWidget;

namespace vardenkol {

// Message boxes as Qt's modal QMessageBox over the given window. The window's timers keep
// ticking while a box is open.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}

  void show(const std::string& text, const std::optional<std::string>& caption,
            BoxIcon icon) override;

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace vardenkol
