#include "ui/linux/qt_message_boxes.h"

#include <QMessageBox>
#include <utility>

#include "ui/linux/local_text.h"

namespace vardenkol {

namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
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

QString Title(const std::optional<std::string>& caption) {
  return caption ? ToQt(*caption) : QString(kApplicationTitle);
}

}  // namespace

void QtMessageBoxes::show(const std::string& text, const std::optional<std::string>& caption,
                          BoxIcon icon) {
  QMessageBox box(QtIcon(icon), Title(caption), ToQt(text), QMessageBox::Ok, parent_);
  box.exec();
}

void QtMessageBoxes::open(const std::string& text, const std::optional<std::string>& caption,
                          BoxIcon icon, std::function<void()> closed) {
  auto* box = new QMessageBox(QtIcon(icon), Title(caption), ToQt(text), QMessageBox::Ok, parent_);
  QObject::connect(box, &QDialog::finished, box, [box, closed = std::move(closed)] {
    box->deleteLater();
    closed();
  });
  box->open();
}

}  // namespace vardenkol
