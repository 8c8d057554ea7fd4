/*
 * Hands out a file's frames at the device rate, straight from the file when the rates agree and
 * otherwise through a resampler fed in chunks. Both paths advance file_position_ by what the file
 * gave, which lets mark() work out where the next unused frame lies. When resampling, rewind()
 * needs an earlier mark(), as it restores the resampler from the copy made there.
 */
#include "bass/decoder.h"

#include "bass.h"

namespace bass {

namespace {
constexpr std::size_t input_chunk_frames = 1024;
}

std::unique_ptr<Decoder> Decoder::open(const SoundPath& path, std::uint32_t device_rate,
                                       int& error) {
  auto file = SoundFile::open(path, error);
  if (!file) return nullptr;
  SRC_STATE* resampler = nullptr;
  if (static_cast<std::uint32_t>(file->rate()) != device_rate) {
    int src_error = 0;
    resampler = src_new(SRC_SINC_FASTEST, 1, &src_error);
    if (resampler == nullptr) {
      error = BASS_ERR_OUT_OF_MEMORY;
      return nullptr;
    }
  }
  // Output frames per input frame: a 24000 Hz file on a 48000 Hz device gives 2.0.
  const double ratio = static_cast<double>(device_rate) / file->rate();
  return std::unique_ptr<Decoder>(new Decoder(std::move(file), resampler, ratio));
}

Decoder::Decoder(std::unique_ptr<SoundFile> file, SRC_STATE* resampler, double ratio)
    : file_(std::move(file)), resampler_(resampler), ratio_(ratio) {
  if (resampler_ != nullptr) input_.resize(input_chunk_frames);
}

Decoder::~Decoder() {
  if (resampler_ != nullptr) src_delete(resampler_);
  if (marked_resampler_ != nullptr) src_delete(marked_resampler_);
}

std::size_t Decoder::read(float* mono, std::size_t frames) {
  if (resampler_ != nullptr) return read_resampled(mono, frames);
  const std::size_t got = file_->read(mono, frames);
  file_position_ += static_cast<std::int64_t>(got);
  return got;
}

std::size_t Decoder::read_resampled(float* mono, std::size_t frames) {
  std::size_t produced = 0;
  while (produced < frames) {
    // Refilled only once the resampler has taken everything; an empty read counts as the end of
    // the file.
    if (input_start_ == input_end_ && !input_ended_) {
      input_end_ = file_->read(input_.data(), input_.size());
      input_start_ = 0;
      file_position_ += static_cast<std::int64_t>(input_end_);
      input_ended_ = input_end_ == 0;
    }
    SRC_DATA data{};
    data.data_in = input_.data() + input_start_;
    data.input_frames = static_cast<long>(input_end_ - input_start_);
    data.data_out = mono + produced;
    data.output_frames = static_cast<long>(frames - produced);
    data.end_of_input = input_ended_ ? 1 : 0;
    data.src_ratio = ratio_;
    if (src_process(resampler_, &data) != 0) break;
    input_start_ += static_cast<std::size_t>(data.input_frames_used);
    produced += static_cast<std::size_t>(data.output_frames_gen);
    // After the last input the resampler may still give out frames it held back, so the end of
    // input alone does not stop the loop.
    if (input_ended_ && data.output_frames_gen == 0) break;
  }
  return produced;
}

// With 3072 frames read and 200 not yet taken, the mark is 2872.
bool Decoder::mark() {
  // Frames the resampler has not taken are re-read from the file after a rewind.
  marked_position_ = file_position_ - static_cast<std::int64_t>(input_end_ - input_start_);
  if (resampler_ == nullptr) return true;
  if (marked_resampler_ != nullptr) src_delete(marked_resampler_);
  int error = 0;
  marked_resampler_ = src_clone(resampler_, &error);
  return marked_resampler_ != nullptr;
}

bool Decoder::rewind() {
  if (!file_->seek(marked_position_)) return false;
  file_position_ = marked_position_;
  input_start_ = input_end_ = 0;
  input_ended_ = false;
  if (resampler_ == nullptr) return true;
  int error = 0;
  // Cloned again, so that the same mark serves further rewinds; the running resampler is freed
  // only once its successor exists.
  SRC_STATE* fresh = src_clone(marked_resampler_, &error);
  if (fresh == nullptr) return false;
  src_delete(resampler_);
  resampler_ = fresh;
  return true;
}

}  // namespace bass
