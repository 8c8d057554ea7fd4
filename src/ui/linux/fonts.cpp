#include "ui/linux/fonts.h"

#include <QFontDatabase>

#include "layout/window_layout.h"

namespace vardenkol {

void InstallFontSubstitutes() {
  if (QFontDatabase::hasFamily(layout::kFontFamily)) return;
  // Metric-compatible with Arial, the closest widely installed face.
  QFont::insertSubstitution(layout::kFontFamily, "Liberation Sans");
}

QFont WindowFont(qreal points, bool bold) {
  QFont font(layout::kFontFamily);
  font.setPointSizeF(points);
  font.setBold(bold);
  // The stand-in runs wider than the face it replaces; narrowed a little, the longest text
  // fits its label as the layout intends.
  constexpr int kStandInStretch = 95;
  if (!QFontDatabase::hasFamily(layout::kFontFamily)) font.setStretch(kStandInStretch);
  return font;
}

}  // namespace vardenkol
