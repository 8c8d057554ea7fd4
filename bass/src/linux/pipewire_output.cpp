#include "bass/linux/pipewire_output.h"

#include <pipewire/pipewire.h>
#include <pthread.h>
#include <spa/param/audio/format-utils.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "bass.h"
#include "bass/linux/pipewire_sinks.h"
#include "bass/linux/real_time.h"

namespace bass {

namespace {

// One period of the ALSA output: the server asks for this much each cycle when it can.
constexpr int node_latency_frames = 128;
// How long an open waits for the session manager to link the stream to a sink.
constexpr auto link_patience = std::chrono::seconds(3);
// How long a close waits for the server to take the stream's pin out of its metadata.
constexpr auto unpin_patience = std::chrono::milliseconds(100);

// Our interleaved order, ALSA's 7.1 order; the server maps each position onto the sink's own.
constexpr std::array<Speaker, speaker_count> stream_speakers = {
    Speaker::front_left, Speaker::front_right, Speaker::rear_left, Speaker::rear_right,
    Speaker::centre,     Speaker::lfe,         Speaker::side_left, Speaker::side_right};
constexpr std::array<std::uint32_t, speaker_count> stream_positions = {
    SPA_AUDIO_CHANNEL_FL, SPA_AUDIO_CHANNEL_FR,  SPA_AUDIO_CHANNEL_RL, SPA_AUDIO_CHANNEL_RR,
    SPA_AUDIO_CHANNEL_FC, SPA_AUDIO_CHANNEL_LFE, SPA_AUDIO_CHANNEL_SL, SPA_AUDIO_CHANNEL_SR};

void initialise_pipewire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// One stream on its own connection, run by a PipeWire thread loop. The server calls
// on_process from its real-time data thread each graph cycle; everything else happens on the
// loop's thread, under its lock.
class PipeWireOutput final : public Output {
 public:
  PipeWireOutput(std::uint32_t rate, int channels) : rate_(rate), channels_(channels) {}
  ~PipeWireOutput() override { close(); }
  PipeWireOutput(const PipeWireOutput&) = delete;
  PipeWireOutput& operator=(const PipeWireOutput&) = delete;

  // Connects and waits until the stream is linked; nothing when no server answers, or a BASS
  // code when one does but the stream does not come up.
  std::optional<int> open();

  const char* name() const override { return "PipeWire"; }
  std::vector<std::optional<Speaker>> layout() const override {
    return {stream_speakers.begin(), stream_speakers.begin() + channels_};
  }

  void start(std::shared_ptr<Renderer> renderer) override {
    pw_thread_loop_lock(loop_);
    held_renderer_ = std::move(renderer);
    renderer_.store(held_renderer_.get());
    if (place_.followed) held_renderer_->placed(place_);
    pw_thread_loop_unlock(loop_);
    if (lost_.load()) tell_lost();
  }

 private:
  static void on_process(void* data);
  static void on_state_changed(void* data, pw_stream_state old, pw_stream_state state,
                               const char* error);

  void fill(float* interleaved, std::size_t frames);
  // Waits under the loop's lock until `done` or `until`; false at the end of patience.
  template <typename Done>
  bool wait_for(Done done, std::chrono::steady_clock::time_point until);
  // The loop's thread: the stream plays on another sink now.
  void placed(const SinkPlace& place);
  // The loop's thread: the server or the stream has gone.
  void lose();
  void tell_lost();
  void close();

  const std::uint32_t rate_;
  const int channels_;
  pw_thread_loop* loop_ = nullptr;
  pw_context* context_ = nullptr;
  pw_core* core_ = nullptr;
  pw_stream* stream_ = nullptr;
  spa_hook stream_listener_{};
  pw_stream_events stream_events_{};
  pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;  // under the loop's lock
  // Under the loop's lock, as the sinks follow them.
  std::unique_ptr<PipeWireSinks> sinks_;
  SinkPlace place_;

  std::shared_ptr<Renderer> held_renderer_;
  std::atomic<Renderer*> renderer_{nullptr};  // what the data thread renders with, once started
  std::atomic<bool> lost_{false};
  std::atomic<bool> rendering_{false};
  std::atomic<bool> told_lost_{false};
  std::atomic<bool> data_thread_ready_{false};  // named and scheduled, at its first cycle
  // The data thread's own.
  std::uint64_t last_ticks_ = 0;
  std::uint64_t last_frames_ = 0;
};

std::optional<int> PipeWireOutput::open() {
  initialise_pipewire();
  loop_ = pw_thread_loop_new("bass-pipewire", nullptr);
  if (loop_ == nullptr) return BASS_ERR_OUT_OF_MEMORY;
  context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
  // The client library without PipeWire's own configuration (a desktop of PulseAudio alone,
  // where only libpipewire came with a package) has no PipeWire to reach: the next output's turn.
  if (context_ == nullptr) return std::nullopt;
  if (pw_thread_loop_start(loop_) != 0) return BASS_ERR_OUT_OF_MEMORY;

  pw_thread_loop_lock(loop_);
  core_ = pw_context_connect(context_, nullptr, 0);
  if (core_ == nullptr) {
    pw_thread_loop_unlock(loop_);
    return std::nullopt;
  }

  const auto until = std::chrono::steady_clock::now() + link_patience;
  sinks_ = std::make_unique<PipeWireSinks>(
      core_,
      PipeWireSinks::Events{[this](const SinkPlace& place) { placed(place); }, [this] { lose(); }});
  // The sinks and then their speakers, so that the stream goes to a 7.1 sink from the start.
  for (int round = 0; round < 2; ++round) {
    sinks_->sync();
    wait_for([this] { return sinks_->synced(); }, until);
  }
  const std::optional<std::string> target = sinks_->seven_one_target();

  const std::string latency = std::to_string(node_latency_frames) + "/" + std::to_string(rate_);
  pw_properties* properties = pw_properties_new(
      PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE, "Music",
      PW_KEY_NODE_NAME, "bass", PW_KEY_NODE_LATENCY, latency.c_str(), nullptr);
  if (target) pw_properties_set(properties, PW_KEY_TARGET_OBJECT, target->c_str());
  stream_ = pw_stream_new(core_, "bass", properties);
  if (stream_ == nullptr) {
    pw_thread_loop_unlock(loop_);
    return BASS_ERR_OUT_OF_MEMORY;
  }
  stream_events_.version = PW_VERSION_STREAM_EVENTS;
  stream_events_.state_changed = on_state_changed;
  stream_events_.process = on_process;
  pw_stream_add_listener(stream_, &stream_listener_, &stream_events_, this);

  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_F32;
  info.rate = rate_;
  info.channels = static_cast<std::uint32_t>(channels_);
  std::copy_n(stream_positions.begin(), channels_, info.position);
  std::array<std::uint8_t, 1024> pod_memory{};
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, pod_memory.data(), pod_memory.size());
  const spa_pod* format = spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info);
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, &format, 1) < 0) {
    pw_thread_loop_unlock(loop_);
    return BASS_ERR_DEVICE_FORMAT;
  }

  // Open once the server has asked for frames: the stream is linked to a sink and its data
  // thread is ours. An error or the end of patience means no sink.
  wait_for(
      [this] {
        return data_thread_ready_.load() || state_ == PW_STREAM_STATE_ERROR || lost_.load();
      },
      until);
  if (data_thread_ready_.load()) sinks_->follow(pw_stream_get_node_id(stream_));
  pw_thread_loop_unlock(loop_);
  return data_thread_ready_.load() && !lost_.load() ? BASS_NO_ERROR : BASS_ERR_NO_OUTPUT;
}

template <typename Done>
bool PipeWireOutput::wait_for(Done done, std::chrono::steady_clock::time_point until) {
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    // In short slices: the data thread signals without the loop's lock, so a signal can slip
    // between a look and the wait.
    timespec slice{};
    pw_thread_loop_get_time(loop_, &slice, 10 * SPA_NSEC_PER_MSEC);
    pw_thread_loop_timed_wait_full(loop_, &slice);
  }
  return true;
}

void PipeWireOutput::placed(const SinkPlace& place) {
  place_ = place;
  if (Renderer* renderer = renderer_.load()) renderer->placed(place);
}

void PipeWireOutput::on_process(void* data) {
  auto& self = *static_cast<PipeWireOutput*>(data);
  pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream_);
  if (buffer == nullptr) return;
  spa_data& memory = buffer->buffer->datas[0];
  if (memory.data == nullptr) return;
  const std::uint32_t stride = sizeof(float) * static_cast<std::uint32_t>(self.channels_);
  std::uint64_t frames = memory.maxsize / stride;
  if (buffer->requested != 0) frames = std::min(frames, buffer->requested);
  self.fill(static_cast<float*>(memory.data), frames);
  memory.chunk->offset = 0;
  memory.chunk->stride = static_cast<std::int32_t>(stride);
  memory.chunk->size = static_cast<std::uint32_t>(frames * stride);
  pw_stream_queue_buffer(self.stream_, buffer);
}

void PipeWireOutput::fill(float* interleaved, std::size_t frames) {
  if (!data_thread_ready_.load(std::memory_order_relaxed)) {
    // The server's data thread is this output's thread now: named and scheduled as ours.
    pthread_setname_np(pthread_self(), "bass-output");
    ask_for_real_time();
    data_thread_ready_.store(true);
    pw_thread_loop_signal(loop_, false);
  }
  rendering_.store(true);
  Renderer* renderer = lost_.load() ? nullptr : renderer_.load();
  if (renderer == nullptr) {
    std::fill_n(interleaved, frames * static_cast<std::size_t>(channels_), 0.0F);
    rendering_.store(false);
    return;
  }
  // A graph cycle that went by without asking us is a cycle the sink played without us.
  pw_time time{};
  if (pw_stream_get_time_n(stream_, &time, sizeof time) == 0 && time.ticks != 0) {
    if (last_ticks_ != 0 && time.ticks > last_ticks_ + last_frames_ + last_frames_ / 2) {
      renderer->underrun();
    }
    last_ticks_ = time.ticks;
    last_frames_ = frames;
  }
  renderer->render(interleaved, frames);
  rendering_.store(false);
}

void PipeWireOutput::on_state_changed(void* data, pw_stream_state /*old*/, pw_stream_state state,
                                      const char* /*error*/) {
  auto& self = *static_cast<PipeWireOutput*>(data);
  self.state_ = state;
  if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED) self.lose();
  pw_thread_loop_signal(self.loop_, false);
}

void PipeWireOutput::lose() {
  if (lost_.exchange(true)) return;
  // A render under way finishes first: none comes after device_lost.
  while (rendering_.load()) std::this_thread::yield();
  tell_lost();
}

void PipeWireOutput::tell_lost() {
  Renderer* renderer = renderer_.load();
  if (renderer != nullptr && !told_lost_.exchange(true)) renderer->device_lost();
}

void PipeWireOutput::close() {
  if (loop_ == nullptr) return;
  // No render from here on, and no loss told for the stream's own end.
  renderer_.store(nullptr);
  while (rendering_.load()) std::this_thread::yield();
  pw_thread_loop_lock(loop_);
  if (stream_ != nullptr) spa_hook_remove(&stream_listener_);
  if (sinks_) {
    sinks_->unpin();
    sinks_->sync();
    wait_for([this] { return sinks_->synced(); },
             std::chrono::steady_clock::now() + unpin_patience);
    sinks_.reset();
  }
  pw_thread_loop_unlock(loop_);
  pw_thread_loop_stop(loop_);
  if (stream_ != nullptr) pw_stream_destroy(stream_);
  if (core_ != nullptr) pw_core_disconnect(core_);
  if (context_ != nullptr) pw_context_destroy(context_);
  pw_thread_loop_destroy(loop_);
  loop_ = nullptr;
}

}  // namespace

std::optional<OpenedOutput> open_pipewire_output(std::uint32_t rate, int channels) {
  auto output = std::make_unique<PipeWireOutput>(rate, channels);
  const std::optional<int> opened = output->open();
  if (!opened) return std::nullopt;
  if (*opened != BASS_NO_ERROR) return OpenedOutput{nullptr, *opened};
  return OpenedOutput{std::move(output), BASS_NO_ERROR};
}

}  // namespace bass
