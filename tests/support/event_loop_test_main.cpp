#include <gtest/gtest.h>

#include <QCoreApplication>

// For tests of Qt objects without a window: notifiers, timers and queued signals need an
// application object.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
