#pragma once

#include <sndfile.h>

#include <cstdint>

namespace bass {

// Where a sound file is, as BASS_StreamCreateFile was given it: 8-bit text in the system's
// encoding, or UTF-16 where the system names its files so (Windows, with BASS_UNICODE).
struct SoundPath {
  const void* name = nullptr;
  bool wide = false;
};

// Each platform's own.
// The path `file` is, with the flag that says so taken out of `flags` where the platform has it.
SoundPath sound_path_of(const void* file, std::uint32_t& flags);
// Whether the path names a regular file: libsndfile tells a directory from a bad file poorly.
bool is_regular_file(const SoundPath& path);
SNDFILE* open_for_reading(const SoundPath& path, SF_INFO& info);

}  // namespace bass
