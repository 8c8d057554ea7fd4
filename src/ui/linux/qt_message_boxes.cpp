/*
 * Shows message boxes with Qt, either blocking until OK or left open under a number by which the
 * caller can close them. An open box is held through a guarded pointer, which turns null once Qt
 * deletes the box; the entry itself stays until a later open sweeps it out.
 */
#include "ui/linux/qt_message_boxes.h"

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

OpenBox QtMessageBoxes::open(const std::string& text, const std::optional<std::string>& caption,
                             BoxIcon icon, std::function<void()> closed) {
  std::erase_if(open_, [](const auto& box) { return box.second.isNull(); });
  auto* box = new QMessageBox(QtIcon(icon), Title(caption), ToQt(text), QMessageBox::Ok, parent_);
  QObject::connect(box, &QDialog::finished, box, [box, closed = std::move(closed)] {
    // The box is still emitting its signal here, so its deletion waits for the event loop.
    box->deleteLater();
    closed();
  });
  box->open();
  open_[next_] = box;
  return next_++;
}

void QtMessageBoxes::close(OpenBox box) {
  const auto open = open_.find(box);
  // Hidden once it has finished, until its deletion comes round.
  if (open != open_.end() && open->second && open->second->isVisible()) {
    // Ending it this way emits finished, so the closed callback runs here too.
    open->second->done(QMessageBox::Ok);
  }
}

}  // namespace vardenkol
