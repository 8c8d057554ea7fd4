#include "ui/fonts.h"

#include <QFontDatabase>

namespace vardenkol {

void InstallFontSubstitutes() {
  if (QFontDatabase::hasFamily(kWindowFontFamily)) return;
  // Metric-compatible with Arial, the closest widely installed face.
  QFont::insertSubstitution(kWindowFontFamily, "Liberation Sans");
}

QFont WindowFont(qreal points, bool bold) {
  QFont font(kWindowFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  // The stand-in runs wider than the face it replaces; narrowed a little, the longest text
  // fits its label as the layout intends.
  constexpr int kStandInStretch = 95;
  if (!QFontDatabase::hasFamily(kWindowFontFamily)) font.setStretch(kStandInStretch);
  return font;
}

}  // namespace vardenkol
