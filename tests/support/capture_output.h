#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "bass/speaker.h"
#include "installed_output.h"

namespace bass_test {

// A stand-in for the sound card, for tests and benchmarks: while installed, BASS_Init opens
// an output that renders periods at the pace of a real device and records the mixed frames
// in memory instead of playing them.
class Capture {
 public:
  static constexpr std::size_t period_frames = 256;

  // Installs a new capture in the device's place, until the result goes. It records up to
  // `capacity` and reports `layout` as the device's channel map (ALSA's order when empty).
  static Installed<Capture> install(std::chrono::seconds capacity,
                                    std::vector<std::optional<bass::Speaker>> layout = {});

  int channels() const { return channels_; }
  // Frames mixed since BASS_Init, recorded or beyond the capacity.
  std::size_t frames_mixed() const { return frames_mixed_.load(std::memory_order_acquire); }
  // The recorded samples of one interleaved slot.
  std::vector<float> slot(int slot) const;
  // Makes the device go away, as a pulled USB card does; it cannot be opened until plugged
  // back in.
  void unplug() { unplugged_.store(true); }
  // Lets the device be opened again, reporting `layout` from then on; once the library has
  // opened it, recording starts again from the first frame.
  void plug_back_in(std::vector<std::optional<bass::Speaker>> layout = {});

 private:
  friend class CaptureOutput;
  Capture(std::chrono::seconds capacity, std::vector<std::optional<bass::Speaker>> layout)
      : capacity_(capacity), layout_(std::move(layout)) {}

  const std::chrono::seconds capacity_;
  std::vector<std::optional<bass::Speaker>> layout_;  // changed only while unplugged
  int channels_ = 0;
  std::size_t capacity_frames_ = 0;
  std::vector<float> samples_;  // sized at BASS_Init, never reallocated while recording
  std::atomic<std::size_t> frames_mixed_{0};
  std::atomic<bool> unplugged_{false};
};

}  // namespace bass_test
