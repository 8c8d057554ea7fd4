#pragma once

#include <samplerate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bass/sound_file.h"

namespace bass {

// A WAV file read as mono frames at the device rate, resampled by libsamplerate when the
// file has another rate. It can return to one marked position, resampler state included,
// so that a stream can re-read its file from just after the part it keeps in memory.
class Decoder {
 public:
  // On failure returns null and sets `error` to a BASS code.
  static std::unique_ptr<Decoder> open(const SoundPath& path, std::uint32_t device_rate,
                                       int& error);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Reads up to `frames` frames at the device rate; fewer only at the end of the file.
  std::size_t read(float* mono, std::size_t frames);
  // Remembers the current position; false when out of memory.
  bool mark();
  // Goes back to the marked position; false when the file cannot seek there.
  bool rewind();

 private:
  Decoder(std::unique_ptr<SoundFile> file, SRC_STATE* resampler, double ratio);
  std::size_t read_resampled(float* mono, std::size_t frames);

  std::unique_ptr<SoundFile> file_;
  SRC_STATE* resampler_;  // null when the file has the device rate
  double ratio_;
  std::vector<float> input_;  // file frames read but not yet taken by the resampler
  std::size_t input_start_ = 0;
  std::size_t input_end_ = 0;
  bool input_ended_ = false;
  std::int64_t file_position_ = 0;
  std::int64_t marked_position_ = 0;
  SRC_STATE* marked_resampler_ = nullptr;
};

}  // namespace bass
