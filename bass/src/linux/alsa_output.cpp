#include "bass/linux/alsa_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "bass.h"
#include "bass/linux/channel_map.h"
#include "bass/linux/real_time.h"
#include "bass/output_thread.h"
#include "bass/paced_output.h"

namespace bass {

namespace {

// 128-frame periods (2.7 ms at 48 kHz) in a buffer of sixteen, of which at rest only four
// are kept ahead of the speaker, the server's own buffering included: a start is heard soon
// after the call. The rest of the buffer is room to keep more ahead while the machine is loaded.
constexpr snd_pcm_uframes_t period_frames = 128;
constexpr snd_pcm_uframes_t buffer_periods = 16;
constexpr snd_pcm_uframes_t queued_periods = 4;
// How long one wait for the device lasts before the pacing looks at it again.
constexpr int wait_slice_ms = 100;

std::vector<std::optional<Speaker>> layout_of(snd_pcm_t* pcm, int channels) {
  snd_pcm_chmap_t* map = snd_pcm_get_chmap(pcm);
  auto layout = layout_of_map(map, channels);
  std::free(map);
  return layout;
}

int configure(snd_pcm_t* pcm, std::uint32_t rate, int channels, Geometry& geometry) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  snd_pcm_uframes_t period = period_frames;
  snd_pcm_uframes_t buffer = period_frames * buffer_periods;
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
  // The device may have rounded both.
  geometry = {rate, period, buffer, std::clamp(period * queued_periods, period, buffer)};
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) < 0 ||
      snd_pcm_sw_params_set_avail_min(pcm, sw, geometry.period) < 0 ||
      snd_pcm_sw_params_set_start_threshold(pcm, sw, geometry.period) < 0 ||
      snd_pcm_sw_params(pcm, sw) < 0 || snd_pcm_prepare(pcm) < 0) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  return BASS_NO_ERROR;
}

// Opens the default device non-blocking. A sound server's plugin hands the frames on from a
// thread it starts here, which takes the scheduling of the thread that opens: real time for
// the moment of the open where granted, so that this thread is as punctual as ours. Only the
// library's own threads open, so no caller's thread is ever made real-time.
int open_inheriting_real_time(snd_pcm_t*& pcm) {
  int policy = 0;
  sched_param before{};
  const bool known = pthread_getschedparam(pthread_self(), &policy, &before) == 0;
  ask_for_real_time();
  const int result = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (known) pthread_setschedparam(pthread_self(), policy, &before);
  return result;
}

// One open device and the pacing of its frames, owned by the thread that plays it.
class AlsaOutput final : public PacedOutput {
 public:
  AlsaOutput(snd_pcm_t* pcm, int channels, const Geometry& geometry)
      : PacedOutput(geometry),
        pcm_(pcm),
        channels_(channels),
        frames_(geometry.period * static_cast<std::size_t>(channels)),
        layout_(layout_of(pcm, channels)) {}

  ~AlsaOutput() override { close(); }

  const std::vector<std::optional<Speaker>>& layout() const { return layout_; }

  // The playing thread's body: mixes and writes until stopped or the device goes, then closes it.
  void play(Renderer& renderer) {
    pthread_setname_np(pthread_self(), "bass-output");
    ask_for_real_time();
    run(renderer);
    close();
  }

 private:
  void close() {
    if (pcm_ == nullptr) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  Look look_at(DeviceLook& look) override {
    const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    if (avail < 0 || !plays_on(state)) {
      return recover(avail < 0 ? static_cast<int>(avail) : 0) ? Look::again : Look::lost;
    }
    look = {static_cast<std::size_t>(avail), state == SND_PCM_STATE_RUNNING, std::nullopt};
    snd_pcm_sframes_t delay = 0;
    if (look.running && snd_pcm_delay(pcm_, &delay) == 0) look.delay = delay;
    return Look::seen;
  }

  void nap(std::chrono::microseconds nap) override { std::this_thread::sleep_for(nap); }

  bool wait_for_device() override {
    const int ready = snd_pcm_wait(pcm_, wait_slice_ms);
    return ready >= 0 || recover(ready);
  }

  Wait write_period() override {
    const std::size_t period = geometry().period;
    renderer().render(frames_.data(), period);
    std::size_t written = 0;
    while (written < period) {
      const snd_pcm_sframes_t result =
          snd_pcm_writei(pcm_, frames_.data() + written * channels_, period - written);
      if (result > 0) {
        written += static_cast<std::size_t>(result);
        pacing().wrote(static_cast<std::size_t>(result));
      } else if (result == -EAGAIN || result == 0) {
        // The rest goes once the pacing has seen the device take frames (or stall). A device
        // that said it had room and took nothing is looked at again a period later, not at once.
        if (result == 0) nap(period_time());
        if (const Wait wait = wait_for_room(); wait != Wait::ready) return wait;
      } else if (!recover(static_cast<int>(result))) {
        return Wait::lost;
      }
    }
    return Wait::ready;
  }

  // Whether a device in `state` takes frames, or will once written to.
  static bool plays_on(snd_pcm_state_t state) {
    return state != SND_PCM_STATE_SUSPENDED && state != SND_PCM_STATE_DISCONNECTED;
  }

  // Starts the device over after a failed call (-EPIPE: an underrun) or in a state that plays
  // nothing; false when it cannot go on.
  bool recover(int error) {
    const snd_pcm_state_t state = snd_pcm_state(pcm_);
    // Unplugged: gone at once, not after the pacing's wait for a stalled device.
    if (state == SND_PCM_STATE_DISCONNECTED || error == -ENODEV) return false;
    before_restart();
    if (state == SND_PCM_STATE_SUSPENDED || error == -ESTRPIPE) {
      // The machine or the card slept: on where it stopped if the card can, otherwise over
      // from nothing; this thread never waits for the card to wake.
      pacing().restarted(false, std::chrono::steady_clock::now());
      return snd_pcm_resume(pcm_) == 0 || snd_pcm_prepare(pcm_) == 0;
    }
    if (!pacing().restarted(error == -EPIPE, std::chrono::steady_clock::now())) return false;
    return snd_pcm_recover(pcm_, error, 1) >= 0;
  }

  snd_pcm_t* pcm_;
  const int channels_;
  std::vector<float> frames_;
  const std::vector<std::optional<Speaker>> layout_;
};

}  // namespace

OpenedOutput open_alsa_output(std::uint32_t rate, int channels) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so that a device that stops answering cannot hold the output thread.
  const int opened = open_inheriting_real_time(pcm);
  if (opened < 0) return {nullptr, BASS_ERR_NO_OUTPUT};
  Geometry geometry;
  if (const int error = configure(pcm, rate, channels, geometry); error != BASS_NO_ERROR) {
    snd_pcm_close(pcm);
    return {nullptr, error};
  }
  return {std::make_unique<OutputThread<AlsaOutput>>(
              std::make_shared<AlsaOutput>(pcm, channels, geometry), "ALSA"),
          BASS_NO_ERROR};
}

}  // namespace bass
