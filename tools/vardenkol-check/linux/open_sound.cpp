/*
 * Opens a sound for reading with libsndfile; the caller must close a non-null handle.
 */
#include "sound_file_check.h"

namespace vardenkol::check {

SNDFILE* OpenSound(const std::string& path, SF_INFO* info) {
  return sf_open(path.c_str(), SFM_READ, info);
}

}  // namespace vardenkol::check
