/*
 * Renders periods on a thread of its own at the pace of the given rate and keeps the samples in a
 * Capture shared with the test. The opener set up by install makes one CaptureOutput per opening;
 * its constructor sizes the buffer, and start launches the loop that runs until destruction or
 * unplugging. The frame counter hands the samples over: the loop stores it with release after
 * copying, and slot loads it with acquire before reading.
 */
#include "capture_output.h"

#include <pthread.h>

#include <algorithm>
#include <thread>

#include "bass.h"
#include "bass/output.h"

namespace bass_test {

class CaptureOutput final : public bass::Output {
 public:
  CaptureOutput(std::shared_ptr<Capture> capture, std::uint32_t rate, int channels)
      : capture_(std::move(capture)), rate_(rate) {
    capture_->channels_ = channels;
    // Two seconds at 48000 Hz make 96000 frames, and with 8 channels 768000 floats. Allocating
    // here, before the thread exists, keeps the loop from growing the buffer under a reader.
    capture_->capacity_frames_ = static_cast<std::size_t>(capture_->capacity_.count()) * rate;
    capture_->samples_.assign(capture_->capacity_frames_ * channels, 0.0F);
    capture_->frames_mixed_.store(0);
  }

  ~CaptureOutput() override {
    // The loop looks at this flag once per period, so the join can wait for a render and the rest
    // of a sleep.
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
  }

  const char* name() const override { return "capture"; }

  std::vector<std::optional<bass::Speaker>> layout() const override {
    if (!capture_->layout_.empty()) return capture_->layout_;
    const auto order = bass::default_layout(capture_->channels_);
    return {order.begin(), order.end()};
  }

  void start(std::shared_ptr<bass::Renderer> renderer) override {
    thread_ = std::thread([this, renderer = std::move(renderer)] { run(*renderer); });
  }

 private:
  void run(bass::Renderer& renderer) {
    pthread_setname_np(pthread_self(), "bass-output");
    const auto channels = static_cast<std::size_t>(capture_->channels_);
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(Capture::period_frames) / rate_));
    std::vector<float> frames(Capture::period_frames * channels);
    // Deadlines are added up from this start, not measured from each wake-up, so rendering time
    // does not slow the pace. At 48000 Hz a period is about 5.33 ms; after a late one, the
    // following sleeps return at once until the loop has caught up.
    auto due = std::chrono::steady_clock::now();
    while (!stopping_.load()) {
      if (capture_->unplugged_.load()) {
        renderer.device_lost();
        return;
      }
      renderer.render(frames.data(), Capture::period_frames);
      const std::size_t mixed = capture_->frames_mixed_.load(std::memory_order_relaxed);
      // The inner min keeps the unsigned subtraction from wrapping once the capacity is passed.
      // With room for 1000 frames and 768 mixed, 232 are kept.
      const std::size_t keep =
          std::min(Capture::period_frames,
                   capture_->capacity_frames_ - std::min(mixed, capture_->capacity_frames_));
      std::copy_n(frames.begin(), keep * channels, capture_->samples_.begin() + mixed * channels);
      // The count grows by a whole period even when fewer frames were kept, so it can exceed the
      // capacity.
      capture_->frames_mixed_.store(mixed + Capture::period_frames, std::memory_order_release);
      due += period;
      std::this_thread::sleep_until(due);
    }
  }

  std::shared_ptr<Capture> capture_;
  const std::uint32_t rate_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

Installed<Capture> Capture::install(std::chrono::seconds capacity,
                                    std::vector<std::optional<bass::Speaker>> layout) {
  auto capture = std::shared_ptr<Capture>(new Capture(capacity, std::move(layout)));
  OpenerInPlace opener([capture](std::uint32_t rate, int channels) {
    if (capture->unplugged_.load()) return bass::OpenedOutput{nullptr, BASS_ERR_NO_OUTPUT};
    return bass::OpenedOutput{std::make_unique<CaptureOutput>(capture, rate, channels),
                              BASS_NO_ERROR};
  });
  return {capture, std::move(opener)};
}

void Capture::plug_back_in(std::vector<std::optional<bass::Speaker>> layout) {
  // The layout is set before the flag is cleared, because from then on the opener may make an
  // output that reads it.
  layout_ = std::move(layout);
  unplugged_.store(false);
}

std::vector<float> Capture::slot(int slot) const {
  // Limited to what was recorded, as the counter runs on past the capacity. Slot 3 of frame 2 with
  // 8 channels is sample 19.
  const std::size_t frames = std::min(frames_mixed(), capacity_frames_);
  std::vector<float> samples(frames);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    samples[frame] = samples_[frame * channels_ + slot];
  }
  return samples;
}

}  // namespace bass_test
