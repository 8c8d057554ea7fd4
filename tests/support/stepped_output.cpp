#include "stepped_output.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "bass/output.h"
#include "bass/read_ahead_wait.h"
#include "bass/speaker.h"

namespace bass_test {

namespace {

// A fuzzing build's streams hold a tenth of the shipped head, so that its inputs reach the
// ring after a few periods of playing instead of many.
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
constexpr auto stream_head = bass::default_stream_head / 10;
#else
constexpr auto stream_head = bass::default_stream_head;
#endif

}  // namespace

class SteppedOutput final : public bass::Output {
 public:
  SteppedOutput(std::shared_ptr<SteppedDevice> device, int channels)
      : device_(std::move(device)), channels_(channels) {}
  ~SteppedOutput() override {
    {
      std::lock_guard lock(device_->mutex_);
      stopping_ = true;
      device_->open_ = false;
    }
    device_->changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  const char* name() const override { return "stepped"; }
  bool on_wall_clock() const override { return false; }
  // ALSA's order, as a device that reports no channel map gets.
  std::vector<std::optional<bass::Speaker>> layout() const override {
    const auto order = bass::default_layout(channels_);
    return {order.begin(), order.end()};
  }

  void start(std::shared_ptr<bass::Renderer> renderer) override {
    {
      std::lock_guard lock(device_->mutex_);
      device_->open_ = true;
    }
    thread_ = std::thread([this, renderer = std::move(renderer)] { run(*renderer); });
  }

 private:
  void run(bass::Renderer& renderer) {
    std::vector<float> period(SteppedDevice::period_frames * static_cast<std::size_t>(channels_));
    std::unique_lock lock(device_->mutex_);
    for (;;) {
      device_->changed_.wait(lock, [&] {
        return stopping_ || device_->unplugged_ || device_->allowed_ > device_->mixed_;
      });
      if (stopping_) return;
      if (device_->unplugged_) {
        lock.unlock();
        renderer.device_lost();
        lock.lock();
        device_->open_ = false;
        device_->changed_.notify_all();
        return;
      }
      const std::size_t frames =
          std::min(SteppedDevice::period_frames, device_->allowed_ - device_->mixed_);
      lock.unlock();
      renderer.render(period.data(), frames);
      // Time stands still while the disk catches up, as if it were infinitely fast.
      bass::wait_for_read_ahead();
      lock.lock();
      device_->mixed_ += frames;
      // The caller waits for all it allowed; waking it for each period would cost more than
      // the period.
      if (device_->mixed_ >= device_->allowed_) device_->changed_.notify_all();
    }
  }

  std::shared_ptr<SteppedDevice> device_;
  const int channels_;
  bool stopping_ = false;  // under the device's mutex
  std::thread thread_;
};

Installed<SteppedDevice> SteppedDevice::install() {
  auto device = std::make_shared<SteppedDevice>();
  OpenerInPlace opener(
      [device](std::uint32_t, int channels) {
        return bass::OpenedOutput{std::make_unique<SteppedOutput>(device, channels)};
      },
      stream_head);
  return {device, std::move(opener)};
}

void SteppedDevice::advance(std::size_t frames) {
  std::unique_lock lock(mutex_);
  if (!open_ || unplugged_) return;
  allowed_ = std::max(allowed_, mixed_) + frames;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !open_ || mixed_ >= allowed_; });
}

std::size_t SteppedDevice::frames_mixed() const {
  std::lock_guard lock(mutex_);
  return mixed_;
}

void SteppedDevice::unplug() {
  std::unique_lock lock(mutex_);
  unplugged_ = true;
  changed_.notify_all();
  changed_.wait(lock, [&] { return !open_; });
}

}  // namespace bass_test
