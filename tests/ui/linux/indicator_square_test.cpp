/*
 * Checks that an IndicatorSquare gives back the colour it was set to and paints it right up to its
 * edges.
 */
#include "ui/linux/indicator_square.h"

#include <gtest/gtest.h>

#include <QImage>

namespace vardenkol {
namespace {

struct Fill {
  Colour colour;
  QColor painted;
};

class IndicatorFill : public testing::TestWithParam<Fill> {};

TEST_P(IndicatorFill, ReadsBackExactlyAndPaintsRedFromTheLowByte) {
  QWidget window;
  IndicatorSquare square(&window);
  square.setGeometry(0, 0, 25, 25);
  square.setFillColour(GetParam().colour);

  EXPECT_EQ(square.fillColour(), GetParam().colour);
  const QImage image = square.grab().toImage();
  // In a square of 25 pixels the last one is 24, so these are opposite corners, where any border
  // would show.
  for (const QPoint corner : {QPoint(0, 0), QPoint(24, 24)}) {
    EXPECT_EQ(image.pixelColor(corner), GetParam().painted) << "no border";
  }
}

// The last value tells the bytes apart: 0x56, the lowest, is red, 0x34 green and 0x12 blue.
INSTANTIATE_TEST_SUITE_P(Colours, IndicatorFill,
                         testing::Values(Fill{kRed, Qt::red}, Fill{kGreen, Qt::green},
                                         Fill{kMagenta, Qt::magenta}, Fill{kCyan, Qt::cyan},
                                         Fill{0x123456, QColor(0x56, 0x34, 0x12)}));

}  // namespace
}  // namespace vardenkol
