/*
 * Reads WAV files through libsndfile as mono float samples. Opening checks the path, the container
 * and the header before an object exists, and a failure gives null with an error code. The object
 * then owns the handle, whose position both reading and seeking move.
 */
#include "bass/sound_file.h"

#include <algorithm>

#include "bass.h"
#include "bass/clean_sample.h"

namespace bass {

namespace {

// Sizes the interleaved buffer as well, so no single read may ask for more frames.
constexpr std::size_t read_chunk_frames = 1024;

// Looks at the container alone; the sample encoding is masked out and not restricted.
bool is_wav(const SF_INFO& info) {
  const int container = info.format & SF_FORMAT_TYPEMASK;
  return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX || container == SF_FORMAT_RF64;
}

}  // namespace

std::unique_ptr<SoundFile> SoundFile::open(const SoundPath& path, int& error) {
  // libsndfile would open a directory's error as a format fault; it is a file fault here.
  if (!is_regular_file(path)) {
    error = BASS_ERR_CANNOT_OPEN_FILE;
    return nullptr;
  }
  SF_INFO info{};
  SNDFILE* file = open_for_reading(path, info);
  if (file == nullptr) {
    // With no handle, sf_error tells why the last open failed.
    error =
        sf_error(nullptr) == SF_ERR_SYSTEM ? BASS_ERR_CANNOT_OPEN_FILE : BASS_ERR_UNSUPPORTED_FILE;
    return nullptr;
  }
  // libsndfile recognises many containers by content; only WAV files are sounds here.
  if (!is_wav(info) || info.frames <= 0 || info.channels < 1 || info.samplerate <= 0) {
    // No SoundFile owns the handle yet, so it is closed here.
    sf_close(file);
    error = BASS_ERR_UNSUPPORTED_FILE;
    return nullptr;
  }
  return std::unique_ptr<SoundFile>(new SoundFile(file, info));
}

SoundFile::SoundFile(SNDFILE* file, const SF_INFO& info)
    : file_(file), info_(info), interleaved_(read_chunk_frames * info.channels) {}

SoundFile::~SoundFile() {
  sf_close(file_);
}

// Returns the frames delivered, fewer than asked at the end of the file or on an error; the rest
// of the output is left as it was. A call for 2500 reads 1024, 1024 and 452.
std::size_t SoundFile::read(float* mono, std::size_t frames) {
  const auto channels = static_cast<std::size_t>(info_.channels);
  std::size_t done = 0;
  while (done < frames) {
    const auto want = static_cast<sf_count_t>(std::min(frames - done, read_chunk_frames));
    const sf_count_t got = sf_readf_float(file_, interleaved_.data(), want);
    if (got <= 0) break;
    for (sf_count_t frame = 0; frame < got; ++frame) {
      const float* first = interleaved_.data() + frame * channels;
      float sum = 0.0F;
      for (std::size_t channel = 0; channel < channels; ++channel) {
        sum += clean_sample(first[channel]);
      }
      // The mean, not the sum, keeps the level within that of the channels: 0.5 and 0.25 give
      // 0.375.
      mono[done + static_cast<std::size_t>(frame)] = sum / static_cast<float>(channels);
    }
    done += static_cast<std::size_t>(got);
    if (got < want) break;
  }
  return done;
}

// sf_seek returns the new position, or -1 on failure, so both a failure and another position give
// false.
bool SoundFile::seek(sf_count_t frame) {
  return sf_seek(file_, frame, SEEK_SET) == frame;
}

}  // namespace bass
