/*
 * On Linux the slash is the only separator, and a path's text is passed on unconverted.
 */
#include "core/path_syntax.h"

#include "core/file_names.h"

namespace vardenkol {

const char kPathSeparator = '/';
const char* const kPathSeparators = "/";

std::filesystem::path PathOf(const std::string& path) {
  return std::filesystem::path(path);
}

}  // namespace vardenkol
