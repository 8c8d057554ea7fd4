/*
 * Runs the tests under one QApplication, with font substitutes installed before any window.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/fonts.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vardenkol::installFontSubstitutes();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
