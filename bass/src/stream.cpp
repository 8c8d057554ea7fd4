/*
 * Plays a decoded sound from a head held in memory and then from a ring, without locks. start()
 * raises a start number; mix_into() sees the new number, goes back to frame 0 and publishes its
 * progress; read_ahead() takes the number from that progress, rewinds the decoder and publishes
 * how far the ring is filled. Each published word carries its start number, so neither side takes
 * a frame count from an earlier play for a current one.
 */
#include "bass/stream.h"

#include <algorithm>

#include "bass.h"

namespace bass {

namespace {

constexpr std::size_t ring_seconds = 1;
constexpr std::size_t read_chunk_frames = 4096;

// A start number and a frame in one atomic word; the flag marks the end of the file.
constexpr int frame_bits = 40;
constexpr std::uint64_t frame_mask = (std::uint64_t{1} << frame_bits) - 1;
// 23 bits of start number, 40 of frame and the end flag fill the 64 bits exactly.
constexpr std::uint64_t start_mask = (std::uint64_t{1} << 23) - 1;
constexpr std::uint64_t end_flag = std::uint64_t{1} << 63;

std::uint64_t pack(std::uint32_t start, std::uint64_t frame, bool ended = false) {
  return ((start & start_mask) << frame_bits) | (frame & frame_mask) | (ended ? end_flag : 0);
}
std::uint32_t start_of(std::uint64_t packed) {
  return static_cast<std::uint32_t>((packed >> frame_bits) & start_mask);
}
std::uint64_t frame_of(std::uint64_t packed) {
  return packed & frame_mask;
}
bool ended(std::uint64_t packed) {
  return (packed & end_flag) != 0;
}
// The packed number wraps at 2^23 while the counter has 32 bits, so the counter is masked before
// comparing.
bool same_start(std::uint64_t packed, std::uint32_t start) {
  return start_of(packed) == (start & start_mask);
}

}  // namespace

std::unique_ptr<Stream> Stream::open(const SoundPath& path, std::uint32_t device_rate,
                                     std::size_t head_frames, int& error) {
  auto decoder = Decoder::open(path, device_rate, error);
  if (!decoder) return nullptr;
  std::vector<float> head(head_frames);
  head.resize(decoder->read(head.data(), head_frames));
  if (head.empty()) {
    error = BASS_ERR_UNSUPPORTED_FILE;
    return nullptr;
  }
  // A short read means the file has ended, so the decoder goes and streamed() turns false. A file
  // of exactly `head_frames` keeps its decoder, and read_ahead() finds the end with an empty read.
  if (head.size() < head_frames) {
    decoder.reset();
  } else if (!decoder->mark()) {
    // The mark is set with the head already read, because read_ahead() rewinds to continue right
    // after it.
    error = BASS_ERR_OUT_OF_MEMORY;
    return nullptr;
  }
  auto stream = std::unique_ptr<Stream>(new Stream(std::move(head), std::move(decoder)));
  if (stream->streamed()) stream->ring_.resize(ring_seconds * device_rate);
  return stream;
}

Stream::Stream(std::vector<float> head, std::unique_ptr<Decoder> rest)
    : head_(std::move(head)), rest_(std::move(rest)) {
  reader_written_ = head_.size();
  // Tagged with start 0, whereas the first start() makes 1: the mixer ignores the ring until
  // read_ahead() has answered that start.
  ring_filled_.store(pack(0, head_.size()), std::memory_order_relaxed);
}

bool Stream::start() {
  if (active_.exchange(true, std::memory_order_seq_cst)) return false;
  starts_.fetch_add(1, std::memory_order_release);
  return true;
}

void Stream::forget_play() {
  // The number is taken before `active_` is cleared: the other way round, a start() slipping in
  // between would be forgotten too.
  mixer_start_ = starts_.load(std::memory_order_acquire);
  mixer_playing_ = false;
  active_.store(false, std::memory_order_seq_cst);
}

bool Stream::mix_into(float* interleaved, int channels, int slot, std::size_t frames) {
  const std::uint32_t start = starts_.load(std::memory_order_acquire);
  if (start != mixer_start_) {
    mixer_start_ = start;
    mixer_position_ = 0;
    mixer_playing_ = true;
  }
  if (!mixer_playing_) return false;
  float* out = interleaved + slot;
  std::size_t done = 0;
  if (mixer_position_ < head_.size()) {
    const std::size_t take = std::min(frames, head_.size() - mixer_position_);
    const float* in = head_.data() + mixer_position_;
    for (std::size_t frame = 0; frame < take; ++frame) out[frame * channels] += in[frame];
    done = take;
    mixer_position_ += take;
  }
  // Without a ring the play ends with the head, and no read-ahead is ever asked for.
  if (!streamed()) {
    if (mixer_position_ == head_.size()) finish();
    return false;
  }
  done += mix_from_ring(out + done * channels, channels, frames - done);
  // Release order: read_ahead() may overwrite frames before this position, so the mixer must be
  // done reading them.
  mixer_progress_.store(pack(mixer_start_, mixer_position_), std::memory_order_release);
  return mixer_playing_ && runs_low();
}

std::size_t Stream::mix_from_ring(float* out, int channels, std::size_t frames) {
  const std::uint64_t filled = ring_filled_.load(std::memory_order_acquire);
  // A ring still filled for an earlier start is an underrun: silence until it catches up.
  if (!same_start(filled, mixer_start_)) return 0;
  // Frames not there yet leave the output as it is and do not move the position, so the sound
  // resumes later where it broke off.
  const std::uint64_t available = frame_of(filled) - mixer_position_;
  const std::size_t take = std::min<std::uint64_t>(frames, available);
  for (std::size_t frame = 0; frame < take; ++frame) {
    // Ring index 0 holds the first frame after the head: with a head of 4800 and a ring of 48000,
    // frame 52800 is at index 0 again.
    const std::uint64_t index = (mixer_position_ + frame - head_.size()) % ring_.size();
    out[frame * channels] += ring_[index];
  }
  mixer_position_ += take;
  if (ended(filled) && mixer_position_ == frame_of(filled)) finish();
  return take;
}

bool Stream::runs_low() const {
  const std::uint64_t filled = ring_filled_.load(std::memory_order_acquire);
  // A ring the reader has not yet refilled for this start counts as empty.
  if (!same_start(filled, mixer_start_)) return true;
  return !ended(filled) && frame_of(filled) - mixer_position_ < ring_.size() / 2;
}

void Stream::finish() {
  // `mixer_start_` keeps its number, so mix_into() returns early until start() raises it.
  mixer_playing_ = false;
  active_.store(false, std::memory_order_seq_cst);
}

void Stream::read_ahead() {
  // The mixer's own report, not start(): ring frames it may still be reading for the
  // previous start are overwritten only once it has moved on.
  const std::uint64_t progress = mixer_progress_.load(std::memory_order_acquire);
  const std::uint32_t start = start_of(progress);
  if (start != reader_start_) {
    // The mixer plays the head first, so the ring is refilled from just after it.
    reader_start_ = start;
    reader_written_ = head_.size();
    // A failed rewind counts as the end of the file: the mixer plays the head and finishes.
    reader_ended_ = !rest_->rewind();
    ring_filled_.store(pack(start, reader_written_, reader_ended_), std::memory_order_release);
  }
  const std::uint64_t position = frame_of(progress);
  while (!reader_ended_ && reader_written_ < position + ring_.size()) {
    const std::size_t index = (reader_written_ - head_.size()) % ring_.size();
    // At most up to one ring ahead of the mixer, the ring's physical end and one chunk. With ring
    // 48000, head 4800, position 10000 and 50800 written, those are 7200, 2000 and 4096, so 2000
    // are read.
    const std::size_t room = std::min<std::uint64_t>(
        {position + ring_.size() - reader_written_, ring_.size() - index, read_chunk_frames});
    const std::size_t got = rest_->read(ring_.data() + index, room);
    reader_written_ += got;
    reader_ended_ = got < room;
    // Published after each chunk, once its samples are in place, so the mixer can use them before
    // the ring is full.
    ring_filled_.store(pack(start, reader_written_, reader_ended_), std::memory_order_release);
  }
}

}  // namespace bass
