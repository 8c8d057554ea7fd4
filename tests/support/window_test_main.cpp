#include <gtest/gtest.h>

#include <QApplication>

#include "ui/linux/fonts.h"

// For every test that builds the window: its fonts as the program sets them.
int main(int argc, char** argv) {
  // No display needed, unless one is asked for; listing the tests at build time runs this too.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  vardenkol::InstallFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
