#pragma once

#include <QString>
#include <string>

namespace vardenkol {

// The controller's texts and paths are 8-bit strings in the system's encoding; Qt's are
// Unicode. These are the only crossings.
inline QString ToQt(const std::string& text) {
  return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQt(const QString& text) {
  return text.toLocal8Bit().toStdString();
}

}  // namespace vardenkol
