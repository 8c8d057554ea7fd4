#pragma once

#include "core/window.h"

class QWidget;

namespace vardenkol {

// Message boxes as Qt's QMessageBox over the given window: application-modal and waited
// for, or window-modal and left open.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}

  void show(const std::string& text, const std::optional<std::string>& caption,
            BoxIcon icon) override;
  void open(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
            std::function<void()> closed) override;

 private:
  QWidget* parent_ = nullptr;
};

}  // namespace vardenkol
