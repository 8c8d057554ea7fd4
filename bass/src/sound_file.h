#pragma once

#include <sndfile.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "bass/sound_path.h"

namespace bass {

// A WAV file open for reading through libsndfile, delivered as mono frames at its own rate.
class SoundFile {
 public:
  // Opens the WAV file at `path`; on failure returns null and sets `error` to a BASS code.
  static std::unique_ptr<SoundFile> open(const SoundPath& path, int& error);
  ~SoundFile();
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;

  int rate() const { return info_.samplerate; }
  // Reads up to `frames` frames, each the mean of the file's channels as cleaned samples
  // (finite, within [-1, 1]); 0 at the end or on a read error.
  std::size_t read(float* mono, std::size_t frames);
  // Moves to frame `frame` of the file; false when the file cannot seek there.
  bool seek(sf_count_t frame);

 private:
  SoundFile(SNDFILE* file, const SF_INFO& info);

  SNDFILE* file_;
  SF_INFO info_;
  std::vector<float> interleaved_;
};

}  // namespace bass
