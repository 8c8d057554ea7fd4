#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bass/decoder.h"

namespace bass {

// One sound: a WAV file played on one interleaved slot of the output, the slot chosen by
// the mixer at each period.
//
// The head of the file (or all of it, when short) is decoded at creation, so a start plays
// its first samples at once. The rest of a long file is read ahead of the play position
// into a ring by the read-ahead thread. Three threads meet here, each on its own members:
// the program's thread starts it, the mixer plays it, the read-ahead thread fills it; they
// talk only through atomics.
class Stream {
 public:
  // Decodes the first `head_frames` at the device rate now (a file no longer is held whole).
  // On failure returns null and sets `error` to a BASS code.
  static std::unique_ptr<Stream> open(const SoundPath& path, std::uint32_t device_rate,
                                      std::size_t head_frames, int& error);

  // Program's thread. Starts from the beginning unless playing; false when it was playing.
  bool start();
  // Any thread. True from start() until the mixer has taken the last sample.
  bool active() const { return active_.load(std::memory_order_acquire); }
  // Any thread. Marks the stream as not playing, for a device that has gone away.
  void mark_stopped() { active_.store(false, std::memory_order_seq_cst); }
  bool streamed() const { return rest_ != nullptr; }

  // Mixer thread. Adds the next `frames` frames into interleaved slot `slot`; true when the
  // ring has run low and the read-ahead thread should top it up.
  bool mix_into(float* interleaved, int channels, int slot, std::size_t frames);
  // While no mixer runs, between a lost device and the next: ends the play under way, so
  // that it neither counts as playing nor goes on on the next device.
  void forget_play();

  // Read-ahead thread. Tops the ring up to its size ahead of the play position.
  void read_ahead();

 private:
  Stream(std::vector<float> head, std::unique_ptr<Decoder> rest);
  std::size_t mix_from_ring(float* out, int channels, std::size_t frames);
  bool runs_low() const;
  void finish();

  const std::vector<float> head_;
  std::unique_ptr<Decoder> rest_;  // null when the head is the whole file
  std::vector<float> ring_;

  std::atomic<bool> active_{false};
  std::atomic<std::uint32_t> starts_{0};
  // Packed (start number, frame): where the mixer is, and how far the ring is filled.
  std::atomic<std::uint64_t> mixer_progress_{0};
  std::atomic<std::uint64_t> ring_filled_{0};

  // Mixer thread only.
  std::uint32_t mixer_start_ = 0;
  std::uint64_t mixer_position_ = 0;
  bool mixer_playing_ = false;

  // Read-ahead thread only.
  std::uint32_t reader_start_ = 0;
  std::uint64_t reader_written_ = 0;
  bool reader_ended_ = false;
};

}  // namespace bass
