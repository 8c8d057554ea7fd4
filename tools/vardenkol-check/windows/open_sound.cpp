#include "sound_file_check.h"
#include "text/windows/code_page.h"

namespace vardenkol::check {

// sf_open would take the path in the ANSI code page.
SNDFILE* OpenSound(const std::string& path, SF_INFO* info) {
  return sf_wchar_open(Wide(path).c_str(), SFM_READ, info);
}

}  // namespace vardenkol::check
