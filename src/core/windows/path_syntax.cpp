#include "core/path_syntax.h"

#include "core/file_names.h"

namespace vardenkol {

const char kPathSeparator = '\\';
const char* const kPathSeparators = "\\/";

std::filesystem::path PathOf(const std::string& path) {
  // A narrow path would be read in the ANSI code page; the controller's are UTF-8 there.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace vardenkol
