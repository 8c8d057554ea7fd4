#pragma once

#include <QWidget>

#include "core/colour.h"

namespace vardenkol {

// A borderless square filled with one colour, which reads back exactly as it was set.
class IndicatorSquare : public QWidget {
  Q_OBJECT

 public:
  explicit IndicatorSquare(QWidget* parent);

  Colour fillColour() const { return fill_; }
  void setFillColour(Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Colour fill_ = kRed;
};

}  // namespace vardenkol
