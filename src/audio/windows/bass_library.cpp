// What BassLibrary does on Windows alone: paths as UTF-16.

#include "audio/bass_library.h"
#include "text/windows/code_page.h"

namespace vardenkol {

std::uint32_t BassLibrary::BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) {
  // As UTF-16, so that a path with any character reaches the file, whatever the code page.
  const std::wstring wide = Wide(path);
  return calls().streamCreateFile(0, wide.c_str(), 0, 0, flags | BASS_UNICODE);
}

}  // namespace vardenkol
