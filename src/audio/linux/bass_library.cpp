// What BassLibrary does on Linux alone: paths as they are.

#include "audio/bass_library.h"

namespace vardenkol {

std::uint32_t BassLibrary::BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) {
  return calls().streamCreateFile(0, path.c_str(), 0, 0, flags);
}

}  // namespace vardenkol
