/*
 * Reads the text width from the flags once, then picks the narrow or wide system call by it.
 */
#include "bass/sound_path.h"

#include <sys/stat.h>

#include "bass.h"

namespace bass {

SoundPath sound_path_of(const void* file, std::uint32_t& flags) {
  const bool wide = (flags & BASS_UNICODE) != 0;
  // speaker_of_flags() turns down bits it does not know, so this one must not stay.
  flags &= ~BASS_UNICODE;
  // Only the pointer is kept; the caller's text must outlive the result.
  return {file, wide};
}

bool is_regular_file(const SoundPath& path) {
  if (!path.wide) {
    struct stat status {};
    return stat(static_cast<const char*>(path.name), &status) == 0 && S_ISREG(status.st_mode);
  }
  struct _stat64 status {};
  return _wstat64(static_cast<const wchar_t*>(path.name), &status) == 0 &&
         (status.st_mode & _S_IFMT) == _S_IFREG;
}

SNDFILE* open_for_reading(const SoundPath& path, SF_INFO& info) {
  return path.wide ? sf_wchar_open(static_cast<const wchar_t*>(path.name), SFM_READ, &info)
                   : sf_open(static_cast<const char*>(path.name), SFM_READ, &info);
}

}  // namespace bass
