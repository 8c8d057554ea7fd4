#include "bass/linux/pulse_output.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bass.h"
#include "bass/linux/pulse_sinks.h"
#include "bass/linux/real_time.h"
#include "bass/linux/target_depth.h"
#include "bass/output_thread.h"

namespace bass {

namespace {

// Asked of the server: 64 frames at a time and three of them queued ahead of the sink, which
// plays from a buffer of one: a start waits behind about 4 ms at most. A request of 128
// frames let a start wait twice as long at the worst as SDL_mixer's smallest chunk, and one
// of 32 underran.
constexpr std::size_t request_frames = 64;
constexpr std::size_t target_frames = 3 * request_frames;
// After this long with nothing to play the stream is corked: a server that mixes a stream of
// silence costs more than one that plays a few sounds. Longer than the stream's buffer, so
// that what is corked there is silence.
constexpr std::size_t rest_after_ms = 500;
// How long an open waits for the server to take the connection and then the stream.
constexpr pa_usec_t open_patience = 2 * PA_USEC_PER_SEC;

// Our interleaved order, ALSA's 7.1 order; the server maps each position onto the sink's own.
constexpr std::array<Speaker, speaker_count> stream_speakers = {
    Speaker::front_left, Speaker::front_right, Speaker::rear_left, Speaker::rear_right,
    Speaker::centre,     Speaker::lfe,         Speaker::side_left, Speaker::side_right};
constexpr std::array<pa_channel_position_t, speaker_count> stream_positions = {
    PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,  PA_CHANNEL_POSITION_REAR_LEFT,
    PA_CHANNEL_POSITION_REAR_RIGHT, PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
    PA_CHANNEL_POSITION_SIDE_LEFT,  PA_CHANNEL_POSITION_SIDE_RIGHT};

bool ended(pa_context_state_t state) {
  return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}

bool ended(pa_stream_state_t state) {
  return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

// One stream on its own connection and main loop. The loop is run by the thread that opens
// until the stream is up, then by the output's thread alone, which answers the server's
// requests for frames; nothing in it ever waits for the server, so a server that stops
// answering holds no one (the engine gives up a stream that is no longer asked for frames).
class PulseOutput : public std::enable_shared_from_this<PulseOutput> {
 public:
  PulseOutput(std::uint32_t rate, int channels)
      : rate_(rate),
        channels_(channels),
        stride_(sizeof(float) * static_cast<std::size_t>(channels)) {}
  ~PulseOutput() {
    release();
    if (loop_ != nullptr) pa_mainloop_free(loop_);
  }
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;

  // Connects and waits until the stream is up; nothing when no server answers, or a BASS code
  // when one does but the stream does not come up.
  std::optional<int> open(PulseGrant* granted);

  std::vector<std::optional<Speaker>> layout() const {
    return {stream_speakers.begin(), stream_speakers.begin() + channels_};
  }

  void play(Renderer& renderer);
  // Any thread: a stream starts while the output rests.
  void wake() {
    woken_.store(true);
    pa_mainloop_wakeup(loop_);
  }
  // Any thread.
  void stop() {
    stopping_.store(true);
    pa_mainloop_wakeup(loop_);
  }

 private:
  static void on_context_state(pa_context* context, void* data);
  static void on_stream_state(pa_stream* stream, void* data);
  static void on_request(pa_stream* stream, std::size_t bytes, void* data);
  static void on_underflow(pa_stream* stream, void* data);

  // Runs the loop until `done` holds or the time is up; false when it is up.
  bool run_until(const std::function<bool()>& done, pa_usec_t until);
  // Writes `bytes` of the mixer's frames; `over_queued` in place of what the server holds.
  void fill(std::size_t bytes, bool over_queued = false);
  void rest();
  void wake_up();
  // Nothing sounds in what the server holds: the next start is written over it at once.
  void start_over_silence();
  // Corks or uncorks the stream; false, with the stream lost, when the server refuses.
  bool cork(bool corked);
  // The stream plays on another sink now.
  void placed(const SinkPlace& place);
  void underflowed();
  // Asks the server for a target of `frames`.
  void ask_target(std::size_t frames);
  void release();

  const std::uint32_t rate_;
  const int channels_;
  const std::size_t stride_;
  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::unique_ptr<PulseSinks> sinks_;
  SinkPlace place_;
  Renderer* renderer_ = nullptr;
  // The loop's.
  bool lost_ = false;  // the server or the stream has gone
  bool resting_ = false;
  // Woken by the next start while it plays silence; asked once a silence, so that a wake
  // without a start is not asked for again before something has sounded.
  bool armed_ = false;
  bool wake_asked_ = false;
  std::size_t quiet_frames_ = 0;
  // Deeper on a loaded machine that lets the server run dry.
  TargetDepth depth_{target_frames};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> woken_{false};
};

// What the engine wakes a resting output by; it keeps the output's loop for as long.
class Waking final : public Waker {
 public:
  explicit Waking(std::shared_ptr<PulseOutput> output) : output_(std::move(output)) {}
  void wake() override { output_->wake(); }

 private:
  std::shared_ptr<PulseOutput> output_;
};

std::optional<int> PulseOutput::open(PulseGrant* granted) {
  loop_ = pa_mainloop_new();
  if (loop_ == nullptr) return BASS_ERR_OUT_OF_MEMORY;
  context_ = pa_context_new(pa_mainloop_get_api(loop_), "bass");
  if (context_ == nullptr) return BASS_ERR_OUT_OF_MEMORY;
  pa_context_set_state_callback(context_, on_context_state, this);
  // Never a server of our own making: a machine without one plays through ALSA.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return std::nullopt;
  }
  const auto context_settled = [this] {
    const pa_context_state_t state = pa_context_get_state(context_);
    return state == PA_CONTEXT_READY || ended(state);
  };
  // A socket that takes the connection but never answers is a server that hangs.
  if (!run_until(context_settled, pa_rtclock_now() + open_patience)) return BASS_ERR_NO_OUTPUT;
  if (pa_context_get_state(context_) != PA_CONTEXT_READY) return std::nullopt;
  // The sinks first, so that the stream goes to a 7.1 sink from the start.
  sinks_ =
      std::make_unique<PulseSinks>(context_, [this](const SinkPlace& place) { placed(place); });
  sinks_->ask();
  run_until([this] { return lost_ || sinks_->known(); }, pa_rtclock_now() + open_patience);
  const std::optional<std::string> target = sinks_->seven_one_target();

  pa_sample_spec format{PA_SAMPLE_FLOAT32LE, rate_, static_cast<std::uint8_t>(channels_)};
  pa_channel_map map{};
  map.channels = static_cast<std::uint8_t>(channels_);
  std::copy_n(stream_positions.begin(), channels_, map.map);
  stream_ = pa_stream_new(context_, "bass", &format, &map);
  if (stream_ == nullptr) return BASS_ERR_DEVICE_FORMAT;
  pa_stream_set_state_callback(stream_, on_stream_state, this);
  pa_buffer_attr asked{};
  asked.maxlength = static_cast<std::uint32_t>(-1);
  asked.tlength = static_cast<std::uint32_t>(target_frames * stride_);
  asked.prebuf = static_cast<std::uint32_t>(-1);
  asked.minreq = static_cast<std::uint32_t>(request_frames * stride_);
  asked.fragsize = static_cast<std::uint32_t>(-1);
  // The sink's own buffer stays a request long however deep the target grows, rather than
  // half the target as the server's latency adjustment makes it: a start written over the
  // silence the target holds waits behind that buffer alone.
  if (pa_stream_connect_playback(stream_, target ? target->c_str() : nullptr, &asked,
                                 PA_STREAM_EARLY_REQUESTS, nullptr, nullptr) < 0) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  const auto stream_settled = [this] {
    return lost_ || pa_stream_get_state(stream_) == PA_STREAM_READY;
  };
  if (!run_until(stream_settled, pa_rtclock_now() + open_patience) || lost_) {
    return BASS_ERR_NO_OUTPUT;
  }
  sinks_->follow(stream_);
  if (granted != nullptr) {
    const pa_buffer_attr* grant = pa_stream_get_buffer_attr(stream_);
    *granted = {grant->tlength / stride_, grant->minreq / stride_};
  }
  return BASS_NO_ERROR;
}

bool PulseOutput::run_until(const std::function<bool()>& done, pa_usec_t until) {
  while (!done()) {
    const pa_usec_t now = pa_rtclock_now();
    if (now >= until) return false;
    if (pa_mainloop_prepare(loop_, static_cast<int>(until - now)) < 0 ||
        pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
      return false;
    }
  }
  return true;
}

void PulseOutput::play(Renderer& renderer) {
  pthread_setname_np(pthread_self(), "bass-output");
  ask_for_real_time();
  renderer_ = &renderer;
  if (place_.followed) renderer.placed(place_);
  pa_stream_set_write_callback(stream_, on_request, this);
  pa_stream_set_underflow_callback(stream_, on_underflow, this);
  // What the server asked for before there was a mixer to answer.
  fill(pa_stream_writable_size(stream_));
  while (!stopping_.load() && !lost_) {
    if (pa_mainloop_iterate(loop_, 1, nullptr) < 0) lost_ = true;
    if (woken_.exchange(false) && !lost_) {
      if (resting_) {
        wake_up();
      } else if (armed_) {
        start_over_silence();
      }
    }
  }
  const bool tell = lost_ && !stopping_.load();
  release();
  if (tell) renderer.device_lost();
}

void PulseOutput::fill(std::size_t bytes, bool over_queued) {
  while (bytes >= stride_ && !lost_) {
    // Mixed straight into the server's shared memory.
    void* memory = nullptr;
    std::size_t size = bytes;
    if (pa_stream_begin_write(stream_, &memory, &size) < 0 || memory == nullptr) {
      lost_ = true;
      return;
    }
    const std::size_t frames = std::min(size, bytes) / stride_;
    if (frames == 0) {
      pa_stream_cancel_write(stream_);
      break;
    }
    renderer_->render(static_cast<float*>(memory), frames);
    // A start after silence longer than the server can hold goes over that silence, so that
    // it waits behind none of it however deep the target has grown.
    if (renderer_->sounded()) {
      if (quiet_frames_ >= depth_.held_at_most()) {
        over_queued = true;
        bytes = std::max<std::size_t>(bytes, pa_stream_get_buffer_attr(stream_)->tlength);
      }
      quiet_frames_ = 0;
      armed_ = false;
      wake_asked_ = false;
    } else {
      quiet_frames_ += frames;
    }
    const pa_seek_mode_t seek = over_queued ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
    over_queued = false;
    if (pa_stream_write(stream_, memory, frames * stride_, nullptr, 0, seek) < 0) {
      lost_ = true;
      return;
    }
    bytes -= frames * stride_;
  }
  if (const auto shallower = depth_.passed(TargetDepth::Clock::now())) ask_target(*shallower);
  if (!resting_ && quiet_frames_ >= rest_after_ms * rate_ / 1000) {
    rest();
  } else if (!resting_ && !wake_asked_ && quiet_frames_ >= depth_.held_at_most()) {
    // Rather than waiting for the server's next request, which a loaded server sends late.
    armed_ = true;
    wake_asked_ = true;
    renderer_->rest(std::make_shared<Waking>(shared_from_this()));
  }
}

void PulseOutput::start_over_silence() {
  armed_ = false;
  quiet_frames_ = 0;
  fill(pa_stream_get_buffer_attr(stream_)->tlength, true);
}

void PulseOutput::rest() {
  if (!cork(true)) return;
  resting_ = true;
  armed_ = false;
  renderer_->rest(std::make_shared<Waking>(shared_from_this()));
}

void PulseOutput::wake_up() {
  resting_ = false;
  // The start over the silence corked in the server, so that it waits behind none of it.
  start_over_silence();
  cork(false);
}

bool PulseOutput::cork(bool corked) {
  pa_operation* operation = pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr);
  if (operation == nullptr) {
    lost_ = true;
    return false;
  }
  pa_operation_unref(operation);
  return true;
}

void PulseOutput::placed(const SinkPlace& place) {
  place_ = place;
  if (renderer_ != nullptr) renderer_->placed(place);
}

void PulseOutput::on_context_state(pa_context* context, void* data) {
  if (ended(pa_context_get_state(context))) static_cast<PulseOutput*>(data)->lost_ = true;
}

void PulseOutput::on_stream_state(pa_stream* stream, void* data) {
  if (ended(pa_stream_get_state(stream))) static_cast<PulseOutput*>(data)->lost_ = true;
}

void PulseOutput::on_request(pa_stream* /*stream*/, std::size_t bytes, void* data) {
  static_cast<PulseOutput*>(data)->fill(bytes);
}

void PulseOutput::on_underflow(pa_stream* /*stream*/, void* data) {
  static_cast<PulseOutput*>(data)->underflowed();
}

void PulseOutput::underflowed() {
  renderer_->underrun();
  if (const auto deeper = depth_.underran(TargetDepth::Clock::now())) ask_target(*deeper);
}

void PulseOutput::ask_target(std::size_t frames) {
  pa_buffer_attr asked{};
  asked.maxlength = static_cast<std::uint32_t>(-1);
  asked.tlength = static_cast<std::uint32_t>(frames * stride_);
  asked.prebuf = static_cast<std::uint32_t>(-1);
  asked.minreq = static_cast<std::uint32_t>(request_frames * stride_);
  asked.fragsize = static_cast<std::uint32_t>(-1);
  pa_operation* operation = pa_stream_set_buffer_attr(stream_, &asked, nullptr, nullptr);
  if (operation == nullptr) {
    lost_ = true;
    return;
  }
  pa_operation_unref(operation);
}

void PulseOutput::release() {
  if (sinks_) sinks_->forget();
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
}

}  // namespace

std::optional<OpenedOutput> open_pulse_output(std::uint32_t rate, int channels,
                                              PulseGrant* granted) {
  auto output = std::make_shared<PulseOutput>(rate, channels);
  const std::optional<int> opened = output->open(granted);
  if (!opened) return std::nullopt;
  if (*opened != BASS_NO_ERROR) return OpenedOutput{nullptr, *opened};
  return OpenedOutput{std::make_unique<OutputThread<PulseOutput>>(std::move(output), "PulseAudio"),
                      BASS_NO_ERROR};
}

}  // namespace bass
