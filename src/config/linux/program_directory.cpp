#include "config/program_directory.h"

#include <QCoreApplication>
#include <QFile>
#include <filesystem>
#include <system_error>

namespace vardenkol {

std::string ProgramDirectory() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) return executable.parent_path().string();
  // Without /proc, Qt's idea of it, which holds only names that its encoding can carry.
  return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
}

}  // namespace vardenkol
