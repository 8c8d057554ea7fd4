#include "alsa_output.h"

#include <alsa/asoundlib.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

#include "bass.h"
#include "channel_map.h"
#include "closable_renderer.h"

namespace bass {

namespace {

// 2.7 ms periods in a buffer of sixteen, of which only as many are kept ahead of the speaker
// (the server's own buffering included) as make 10.7 ms: a start is heard soon after the
// call. The rest of the buffer is room to keep more ahead while the machine is loaded.
constexpr snd_pcm_uframes_t period_frames = 128;
constexpr snd_pcm_uframes_t buffer_periods = 16;
constexpr snd_pcm_uframes_t queued_periods = 4;
// How long the output goes without a late period before it keeps a period fewer ahead.
constexpr auto settle_time = std::chrono::seconds(10);
// A device that takes no frame for this long has gone (a server that stopped answering).
constexpr int wait_slice_ms = 100;
constexpr int silent_slices_before_lost = 20;
// Above the desktop's normal threads, below the sound servers' own.
constexpr int real_time_priority = 10;
// How long letting go of an output waits for its thread to close the device; a server that
// stopped answering can hold that thread for a minute.
constexpr auto let_go_patience = std::chrono::milliseconds(250);

struct Geometry {
  std::uint32_t rate = 0;
  snd_pcm_uframes_t period = 0;
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_uframes_t queued = 0;  // frames kept ahead of the speaker at most
};

std::vector<std::optional<Speaker>> layout_of(snd_pcm_t* pcm, int channels) {
  snd_pcm_chmap_t* map = snd_pcm_get_chmap(pcm);
  auto layout = layout_of_map(map, channels);
  std::free(map);
  return layout;
}

int configure(snd_pcm_t* pcm, std::uint32_t rate, int channels, Geometry& geometry) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  geometry.rate = rate;
  geometry.period = period_frames;
  geometry.buffer = period_frames * buffer_periods;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_FLOAT) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, static_cast<unsigned>(channels)) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0 ||
      snd_pcm_hw_params_set_period_size_near(pcm, hw, &geometry.period, nullptr) < 0 ||
      snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &geometry.buffer) < 0 ||
      snd_pcm_hw_params(pcm, hw) < 0) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  // The device may have rounded both.
  geometry.queued = std::clamp(geometry.period * queued_periods, geometry.period, geometry.buffer);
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

// Real-time scheduling where the system grants it (root, or RLIMIT_RTPRIO as Debian's audio
// group can be given); otherwise the thread goes on as it is.
void ask_for_real_time() {
  sched_param param{};
  param.sched_priority = real_time_priority;
  if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0) return;
  rlimit limit{};
  if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return;
  param.sched_priority = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, real_time_priority));
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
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
class AlsaOutput {
 public:
  AlsaOutput(snd_pcm_t* pcm, int channels, const Geometry& geometry)
      : pcm_(pcm),
        channels_(channels),
        geometry_(geometry),
        frames_(geometry.period * static_cast<std::size_t>(channels)),
        layout_(layout_of(pcm, channels)) {}

  ~AlsaOutput() { close(); }
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  const std::vector<std::optional<Speaker>>& layout() const { return layout_; }

  // The playing thread's body: mixes and writes until stopped or the device goes, then closes it.
  void play(Renderer& renderer) {
    renderer_ = &renderer;
    run(renderer);
    close();
  }
  // Any thread.
  void stop() { stopping_.store(true); }

 private:
  void close() {
    if (pcm_ == nullptr) return;
    snd_pcm_drop(pcm_);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
  }

  void run(Renderer& renderer) {
    pthread_setname_np(pthread_self(), "bass-output");
    ask_for_real_time();
    while (!stopping_.load()) {
      // Mixed only once there is room, so that a start waits behind as few frames as can be.
      settle();
      if (!wait_for_room()) break;
      if (stopping_.load()) return;
      renderer.render(frames_.data(), geometry_.period);
      if (!write_period()) break;
    }
    if (!stopping_.load()) renderer.device_lost();
  }

  // Waits until the next period is due: there is room for it, and what the device holds
  // ahead of the speaker has fallen to the queued mark. False when the device has gone away.
  bool wait_for_room() {
    int silent_slices = 0;
    bool counted_late = false;
    while (!stopping_.load()) {
      const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm_);
      if (avail < 0) {
        if (!recover(static_cast<int>(avail))) return false;
        continue;
      }
      const auto room = static_cast<snd_pcm_uframes_t>(avail);
      const bool running = snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING;
      if (running) watch_takes(room);
      snd_pcm_sframes_t delay = 0;
      const bool timed = running && snd_pcm_delay(pcm_, &delay) == 0;
      // The device, or the server behind it, played everything it had: this period comes late.
      if (running && (room >= geometry_.buffer || (timed && delay <= 0)) && !counted_late) {
        came_late();
        counted_late = true;
      }
      if (room >= geometry_.period) {
        const snd_pcm_sframes_t early = timed ? frames_early(room, delay) : 0;
        if (early <= 0) return true;
        const auto nap = std::min(early, static_cast<snd_pcm_sframes_t>(geometry_.period));
        std::this_thread::sleep_for(std::chrono::microseconds(nap * 1000000 / geometry_.rate));
        continue;
      }
      const int ready = snd_pcm_wait(pcm_, wait_slice_ms);
      if (ready == 0 && ++silent_slices >= silent_slices_before_lost) return false;
      if (ready < 0 && !recover(ready)) return false;
    }
    return true;
  }

  // How many frames too soon the next period would come now: what the device holds ahead of
  // the speaker (a server's own buffering included) beyond the queued mark.
  snd_pcm_sframes_t frames_early(snd_pcm_uframes_t room, snd_pcm_sframes_t delay) const {
    // Less left on our side than the device takes at once and a period to spare: it would
    // starve at its next take however little it holds beyond that.
    if (geometry_.buffer - room < largest_take_ + geometry_.period) return 0;
    return delay - static_cast<snd_pcm_sframes_t>(queued_ - geometry_.period);
  }

  // Learns how much the device takes from our side at once: a card a period or less, a
  // PipeWire server a whole graph cycle (256 frames by default), which our side must still
  // hold when the cycle comes. Only a fall between two looks less than a period apart counts,
  // so that a thread kept waiting does not take two cycles for one.
  void watch_takes(snd_pcm_uframes_t room) {
    const auto now = std::chrono::steady_clock::now();
    const snd_pcm_uframes_t held = geometry_.buffer - std::min(room, geometry_.buffer);
    const auto period_time = std::chrono::microseconds(geometry_.period * 1000000 / geometry_.rate);
    if (held < held_ && now - held_at_ < period_time) {
      largest_take_ = std::min(std::max(largest_take_, held_ - held), geometry_.buffer / 2);
    }
    held_ = held;
    held_at_ = now;
  }

  // False when the device has gone away.
  bool write_period() {
    snd_pcm_uframes_t written = 0;
    int silent_slices = 0;
    while (written < geometry_.period && !stopping_.load()) {
      const snd_pcm_sframes_t result =
          snd_pcm_writei(pcm_, frames_.data() + written * channels_, geometry_.period - written);
      if (result >= 0) {
        written += static_cast<snd_pcm_uframes_t>(result);
        silent_slices = 0;
      } else if (result == -EAGAIN) {
        const int ready = snd_pcm_wait(pcm_, wait_slice_ms);
        if (ready == 0 && ++silent_slices >= silent_slices_before_lost) return false;
        if (ready < 0 && !recover(ready)) return false;
      } else if (!recover(static_cast<int>(result))) {
        return false;
      }
    }
    held_ += written;
    return true;
  }

  // A machine that keeps this thread waiting needs more frames ahead: one period more each
  // time, up to the whole buffer.
  void came_late() {
    renderer_->period_late();
    queued_ = std::min(queued_ + geometry_.period, geometry_.buffer);
    last_late_ = std::chrono::steady_clock::now();
  }

  // Back towards the shallow mark, a period at a time, once the load has gone.
  void settle() {
    const auto now = std::chrono::steady_clock::now();
    if (queued_ > geometry_.queued && now - last_late_ > settle_time) {
      queued_ -= geometry_.period;
      last_late_ = now;
    }
  }

  // Counts an underrun and restarts the device after one; false when it cannot go on.
  bool recover(int error) {
    if (error == -EPIPE) came_late();
    held_ = 0;
    return snd_pcm_recover(pcm_, error, 1) >= 0;
  }

  snd_pcm_t* pcm_;
  const int channels_;
  const Geometry geometry_;
  // The output thread's own.
  snd_pcm_uframes_t queued_ = geometry_.queued;
  std::chrono::steady_clock::time_point last_late_;
  snd_pcm_uframes_t largest_take_ = geometry_.period;
  snd_pcm_uframes_t held_ = 0;  // frames on our side at the last look
  std::chrono::steady_clock::time_point held_at_;
  std::vector<float> frames_;
  const std::vector<std::optional<Speaker>> layout_;
  std::atomic<bool> stopping_{false};
  Renderer* renderer_ = nullptr;
};

// What the engine holds of an AlsaOutput. Letting go of it closes the mixer's gate and waits a
// moment for the thread to close the device; a thread still held up by the sound server after
// that is left to finish on its own, with the device and the gate it owns.
class AlsaOutputHandle final : public Output {
 public:
  explicit AlsaOutputHandle(std::shared_ptr<AlsaOutput> output) : output_(std::move(output)) {}
  ~AlsaOutputHandle() override {
    if (!thread_.joinable()) return;
    output_->stop();
    renderer_->close();
    if (ended_.wait_for(let_go_patience) == std::future_status::ready) {
      thread_.join();
    } else {
      thread_.detach();
    }
  }
  AlsaOutputHandle(const AlsaOutputHandle&) = delete;
  AlsaOutputHandle& operator=(const AlsaOutputHandle&) = delete;

  std::vector<std::optional<Speaker>> layout() const override { return output_->layout(); }

  void start(Renderer& renderer) override {
    renderer_ = std::make_shared<ClosableRenderer>(renderer);
    std::promise<void> ended;
    ended_ = ended.get_future();
    thread_ = std::thread([output = output_, gate = renderer_, ended = std::move(ended)]() mutable {
      output->play(*gate);
      ended.set_value();
    });
  }

 private:
  std::shared_ptr<AlsaOutput> output_;
  std::shared_ptr<ClosableRenderer> renderer_;
  std::future<void> ended_;
  std::thread thread_;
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
  return {std::make_unique<AlsaOutputHandle>(std::make_shared<AlsaOutput>(pcm, channels, geometry)),
          BASS_NO_ERROR};
}

}  // namespace bass
