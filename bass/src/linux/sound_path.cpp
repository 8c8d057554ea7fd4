#include "bass/sound_path.h"

#include <sys/stat.h>

namespace bass {

// Paths are bytes here. BASS_UNICODE stays in `flags`, where the speaker's check refuses it.
SoundPath sound_path_of(const void* file, std::uint32_t& /*flags*/) {
  return {file, false};
}

bool is_regular_file(const SoundPath& path) {
  struct stat status {};
  return stat(static_cast<const char*>(path.name), &status) == 0 && S_ISREG(status.st_mode);
}

SNDFILE* open_for_reading(const SoundPath& path, SF_INFO& info) {
  return sf_open(static_cast<const char*>(path.name), SFM_READ, &info);
}

}  // namespace bass
