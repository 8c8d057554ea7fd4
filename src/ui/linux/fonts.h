#pragma once

#include <QFont>

namespace vardenkol {

// The window's face. Where it is missing, Qt would fall back to DejaVu Sans, too wide
// for the texts; InstallFontSubstitutes() names a narrower stand-in, and WindowFont()
// narrows it a little more. Call both once the application object exists.
void InstallFontSubstitutes();

QFont WindowFont(qreal points, bool bold);

}  // namespace vardenkol
