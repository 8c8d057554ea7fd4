/*
 * Shows a modal message box with Qt and returns once it is dismissed; without a caption it takes
 * the application's title.
 */
#include "ui/qt_message_boxes.h"

#include <QMessageBox>

#include "ui/local_text.h"

namespace vardenkol {

namespace {

QMessageBox::Icon qtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Error:
      return QMessageBox::Critical;
    case BoxIcon::Exclamation:
      return QMessageBox::Warning;
    case BoxIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtMessageBoxes::show(const std::string& text, const std::optional<std::string>& caption,
                          BoxIcon icon) {
  QMessageBox box(qtIcon(icon), caption ? toQt(*caption) : QString(kApplicationTitle), toQt(text),
                  QMessageBox::Ok, parent_);
  // This runs a nested event loop, so other handlers can run before show returns.
  box.exec();
}

}  // namespace vardenkol
