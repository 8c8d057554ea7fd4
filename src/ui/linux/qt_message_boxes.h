#pragma once

#include <QMessageBox>
#include <QPointer>
#include <map>

#include "core/window.h"

namespace vardenkol {

// Message boxes as Qt's QMessageBox over the given window: application-modal and waited
// for, or window-modal and left open.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}

  void show(const std::string& text, const std::optional<std::string>& caption,
            BoxIcon icon) override;
  OpenBox open(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
               std::function<void()> closed) override;
  void close(OpenBox box) override;

 private:
  QWidget* parent_ = nullptr;
  std::map<OpenBox, QPointer<QMessageBox>> open_;
  OpenBox next_ = 1;
};

}  // namespace vardenkol
