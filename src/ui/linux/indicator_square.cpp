#include "ui/linux/indicator_square.h"

#include <QPainter>

namespace vardenkol {

IndicatorSquare::IndicatorSquare(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted, so nothing behind needs drawing first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void IndicatorSquare::setFillColour(Colour colour) {
  if (colour == fill_) return;
  fill_ = colour;
  update();
}

void IndicatorSquare::paintEvent(QPaintEvent*) {
  // Red sits in the low byte, blue in the high byte.
  const QColor colour(fill_ & 0xFF, (fill_ >> 8) & 0xFF, (fill_ >> 16) & 0xFF);
  QPainter(this).fillRect(rect(), colour);
}

}  // namespace vardenkol
