#include "alsa_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "bass.h"
#include "channel_map.h"

namespace bass {

namespace {

// 5.3 ms periods, four of them buffered: a start is heard a few milliseconds after the call.
constexpr snd_pcm_uframes_t period_frames = 256;
constexpr snd_pcm_uframes_t buffer_periods = 4;
// A device that takes no frame for this long has gone (a server that stopped answering).
constexpr int wait_slice_ms = 100;
constexpr int silent_slices_before_lost = 20;

std::vector<std::optional<Speaker>> layout_of(snd_pcm_t* pcm, int channels) {
  snd_pcm_chmap_t* map = snd_pcm_get_chmap(pcm);
  auto layout = layout_of_map(map, channels);
  std::free(map);
  return layout;
}

int configure(snd_pcm_t* pcm, std::uint32_t rate, int channels, snd_pcm_uframes_t& period) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t buffer = period_frames * buffer_periods;
  period = period_frames;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels)) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0 ||
      snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr) < 0 ||
      snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0 ||
      snd_pcm_hw_params(pcm, hw) < 0) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0 ||
      snd_pcm_sw_params_set_avail_min(pcm, sw, period) < 0 ||
      snd_pcm_sw_params_set_start_threshold(pcm, sw, period) < 0 ||
      snd_pcm_sw_params(pcm, sw) < 0 || snd_pcm_prepare(pcm) < 0) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  return BASS_NO_ERROR;
}

class AlsaOutput final : public Output {
 public:
  AlsaOutput(snd_pcm_t* pcm, int channels, snd_pcm_uframes_t period)
      : pcm_(pcm),
        channels_(channels),
        period_(period),
        frames_(period * static_cast<std::size_t>(channels)),
        layout_(layout_of(pcm, channels)) {}

  ~AlsaOutput() override {
    stopping_.store(true);
    if (thread_.joinable()) thread_.join();
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
  }

  std::vector<std::optional<Speaker>> layout() const override { return layout_; }

  void start(Renderer& renderer) override {
    thread_ = std::thread([this, &renderer] { run(renderer); });
  }

 private:
  void run(Renderer& renderer) {
    pthread_setname_np(pthread_self(), "bass-output");
    while (!stopping_.load()) {
      renderer.render(frames_.data(), period_);
      if (!write_period()) {
        renderer.device_lost();
        return;
      }
    }
  }

  // False when the device has gone away.
  bool write_period() {
    snd_pcm_uframes_t written = 0;
    int silent_slices = 0;
    while (written < period_ && !stopping_.load()) {
      const snd_pcm_sframes_t result =
          snd_pcm_writei(pcm_, frames_.data() + written * channels_, period_ - written);
      if (result >= 0) {
        written += static_cast<snd_pcm_uframes_t>(result);
        silent_slices = 0;
      } else if (result == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm_, wait_slice_ms);
        if (ready == 0 && ++silent_slices >= silent_slices_before_lost) return false;
        if (ready < 0 && snd_pcm_recover(pcm_, ready, 1) < 0) return false;
      } else if (snd_pcm_recover(pcm_, static_cast<int>(result), 1) < 0) {
        return false;
      }
    }
    return true;
  }

  snd_pcm_t* const pcm_;
  const int channels_;
  const snd_pcm_uframes_t period_;
  std::vector<float> frames_;
  const std::vector<std::optional<Speaker>> layout_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace

OpenedOutput open_alsa_output(std::uint32_t rate, int channels) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so that a device that stops answering cannot hold the output thread.
  if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return {nullptr, BASS_ERR_NO_OUTPUT};
  }
  snd_pcm_uframes_t period = 0;
  if (const int error = configure(pcm, rate, channels, period); error != BASS_NO_ERROR) {
    snd_pcm_close(pcm);
    return {nullptr, error};
  }
  return {std::make_unique<AlsaOutput>(pcm, channels, period), BASS_NO_ERROR};
}

}  // namespace bass
