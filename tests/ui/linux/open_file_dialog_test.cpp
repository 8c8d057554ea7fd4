/*
 * These tests cover the translation of `|`-separated filter strings into Qt name filters, and the
 * open dialog as its caller sees it. The dialog is set up through its fields, `ShowOpen` blocks
 * while a queued action plays the operator, and the result comes back in `FileName` or as a thrown
 * `Failure`. Each dialog test gets a fresh folder with two files in it.
 */
#include "ui/linux/qt_open_file_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QFileDialog>

#include "core/failure.h"
#include "next_modal.h"
#include "temporary_directory.h"
#include "ui/linux/local_text.h"

namespace vardenkol {
namespace {

struct FilterCase {
  std::string filter;
  QStringList expected;
};

class NameFilters : public testing::TestWithParam<FilterCase> {};

TEST_P(NameFilters, BecomeQtFilters) {
  EXPECT_EQ(QtNameFilters(GetParam().filter), GetParam().expected);
}

// Descriptions and patterns alternate between the bars, and `;` between patterns becomes a space:
// `Sounds|*.wav;*.aif|All files|*.*` gives two filters, the first being `Sounds (*.wav *.aif)`.
INSTANTIATE_TEST_SUITE_P(Filters, NameFilters,
                         testing::Values(FilterCase{"DOVIVERI Wave files|*.wav",
                                                    {"DOVIVERI Wave files (*.wav)"}},
                                         FilterCase{"Sounds|*.wav;*.aif|All files|*.*",
                                                    {"Sounds (*.wav *.aif)", "All files (*.*)"}},
                                         FilterCase{"", {}}));

class QtOpenFileDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both files must really exist, because the dialog runs in `ExistingFile` mode and accepts no
    // other name.
    for (const std::string& name : {first, chosen}) {
      QFile file(ToQt(folder.file(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    dialog.CancelError = true;
    dialog.Flags = 0x81004;
    dialog.DialogTitle = "Open";
    dialog.Filter = "DOVIVERI Wave files|*.wav";
    dialog.FileName = folder.file(first);
  }

  test_support::TemporaryDirectory folder{"open-file-dialog"};
  const std::string first = "first.wav";
  // A name with a non-ASCII letter, in UTF-8, shows that the path survives the way to Qt and back.
  const std::string chosen =
      "gel\xc3\xbc"
      "id.wav";
  QtOpenFileDialog dialog{nullptr};
};

TEST_F(QtOpenFileDialogTest, OpensOnTheLastFileAndReturnsTheChosenPath) {
  onNextModal<QFileDialog>([this](QFileDialog& shown) {
    EXPECT_EQ(shown.windowTitle(), "Open");
    EXPECT_EQ(shown.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(shown.nameFilters(), QStringList{"DOVIVERI Wave files (*.wav)"});
    const auto* fileType = shown.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(fileType, nullptr);
    // The combo box shows the description without its pattern, while `nameFilters` above still
    // holds both.
    EXPECT_EQ(fileType->currentText().toStdString(), "DOVIVERI Wave files");
    EXPECT_EQ(FromQt(shown.directory().absolutePath()), folder.path().string());
    shown.selectFile(ToQt(chosen));
    // `accept` is protected in `QFileDialog`, but as a slot it can be invoked by name.
    QMetaObject::invokeMethod(&shown, "accept");
  });
  dialog.ShowOpen();
  EXPECT_EQ(dialog.FileName, folder.file(chosen));
}

TEST_F(QtOpenFileDialogTest, CancelFailsAndKeepsTheLastFile) {
  onNextModal<QFileDialog>([](QFileDialog& shown) { shown.reject(); });
  // With `CancelError` set, cancelling is reported by an exception, and `FileName` must keep the
  // value it had before.
  EXPECT_THROW(dialog.ShowOpen(), Failure);
  EXPECT_EQ(dialog.FileName, folder.file(first));
}

}  // namespace
}  // namespace vardenkol
