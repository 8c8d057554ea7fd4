#include "ui/linux/qt_open_file_dialog.h"

#include <QFileDialog>

#include "core/failure.h"
#include "ui/linux/local_text.h"

namespace vardenkol {

void QtOpenFileDialog::ShowOpen() {
  QFileDialog dialog(parent_, ToQt(DialogTitle));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((Flags & kFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // The file-type box names the type alone; the pattern still filters.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(QtNameFilters(Filter));
  // Opens where the last chosen file lies, with its name filled in.
  if (!FileName.empty()) dialog.selectFile(ToQt(FileName));

  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    FileName = FromQt(dialog.selectedFiles().constFirst());
    return;
  }
  throw Failure("Cancel was selected.");
}

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = ToQt(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ');
    filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
  }
  return filters;
}

}  // namespace vardenkol
