#include "bass/engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <new>
#include <utility>

#include <pthread.h>

#include "bass.h"
#include "bass/clean_sample.h"

namespace bass {

namespace {

// How often a lost device is looked for again; each attempt costs a connection to the server.
constexpr auto reopen_interval = std::chrono::seconds(1);
// How long the first open may take before BASS_Init gives up on a server that does not answer.
constexpr auto first_open_patience = std::chrono::seconds(10);
// How long destroying the engine waits for its device thread to let go of the output, which
// itself waits at most a quarter of a second for a server that stopped answering.
constexpr auto let_go_patience = std::chrono::milliseconds(500);
// How often the device thread looks whether a working output still asks for frames.
constexpr auto silence_look_interval = std::chrono::milliseconds(250);

std::size_t index_of(Speaker speaker) {
  return static_cast<std::size_t>(speaker);
}

// The BASS code of an attempt's result: an output whose slots do not match the frame would
// have a slot beyond it mixed into the next frame's memory.
int fit_of(const OpenedOutput& opened, int channels) {
  if (!opened.output) return opened.error;
  if (opened.output->layout().size() != static_cast<std::size_t>(channels)) {
    return BASS_ERR_DEVICE_FORMAT;
  }
  return BASS_NO_ERROR;
}

}  // namespace

std::unique_ptr<Engine> Engine::open(OutputOpener opener, std::uint32_t rate, int channels,
                                     int& error) {
  auto engine = std::unique_ptr<Engine>(new Engine(rate, channels));
  auto keeping = std::make_shared<DeviceKeeping>(*engine, std::move(opener), rate, channels);
  engine->keeping_ = keeping;
  engine->device_thread_ = std::thread(keep_device_open, keeping);
  std::unique_lock lock(keeping->mutex);
  const bool answered = keeping->changed.wait_for(lock, first_open_patience,
                                                  [&] { return keeping->first_open.has_value(); });
  error = answered ? *keeping->first_open : BASS_ERR_NO_OUTPUT;
  if (error != BASS_NO_ERROR) return nullptr;
  return engine;
}

Engine::Engine(std::uint32_t rate, int channels)
    : rate_(rate), channels_(channels), mix_list_(new MixList) {}

Engine::~Engine() {
  {
    std::lock_guard lock(keeping_->mutex);
    keeping_->stopping = true;
  }
  keeping_->changed.notify_all();
  // From here neither the device thread nor an output's thread reaches anything of this
  // engine, even one that comes back late from the sound server.
  keeping_->engine.close();
  keeping_->close_mixer();
  std::unique_lock lock(keeping_->mutex);
  if (keeping_->changed.wait_for(lock, let_go_patience, [this] { return keeping_->ended; })) {
    lock.unlock();
    device_thread_.join();
  } else {
    lock.unlock();
    device_thread_.detach();
  }
  delete mix_list_.load();
}

void Engine::place(const std::vector<std::optional<Speaker>>& layout) {
  for (std::size_t speaker = 0; speaker < speaker_count; ++speaker) {
    const auto found = std::find(layout.begin(), layout.end(), static_cast<Speaker>(speaker));
    slots_[speaker].store(found == layout.end() ? -1 : static_cast<int>(found - layout.begin()));
  }
}

std::optional<int> Engine::slot_of(Speaker speaker) const {
  const int slot = slots_[index_of(speaker)].load();
  if (slot < 0) return std::nullopt;
  return slot;
}

void Engine::add(std::uint32_t handle, std::shared_ptr<Stream> stream, Speaker speaker) {
  if (stream->streamed()) read_ahead_.add(stream);
  streams_.emplace(handle, Held{std::move(stream), speaker});
  publish_mix_list();
}

bool Engine::remove(std::uint32_t handle) {
  const auto found = streams_.find(handle);
  if (found == streams_.end()) return false;
  std::shared_ptr<Stream> stream = std::move(found->second.stream);
  streams_.erase(found);
  publish_mix_list();
  if (stream->streamed()) read_ahead_.remove(stream.get());
  return true;
}

Stream* Engine::find(std::uint32_t handle) const {
  const auto found = streams_.find(handle);
  return found == streams_.end() ? nullptr : found->second.stream.get();
}

int Engine::play(std::uint32_t handle) {
  const Held& held = streams_.at(handle);
  std::lock_guard lock(play_mutex_);
  if (lost()) return BASS_ERR_NO_OUTPUT;
  // The device may have come back without this speaker.
  if (!slot_of(held.speaker)) return BASS_ERR_NO_SUCH_SPEAKER;
  const auto now = SilenceWatch::Clock::now();
  if (!held.stream->start()) return BASS_NO_ERROR;
  // A rest is no stall, but an output that does not wake for the start is.
  if (waker_) silence_.woke(now);
  silence_.started(SilenceWatch::Clock::now());
  if (waker_) std::exchange(waker_, nullptr)->wake();
  // The device may have gone between the check and the start; device_lost() then missed it.
  if (lost()) {
    held.stream->mark_stopped();
    return BASS_ERR_NO_OUTPUT;
  }
  return BASS_NO_ERROR;
}

Engine::DeviceState Engine::device_state() const {
  const std::uint64_t changes = changes_.load();
  return {(changes & 1) == 0, (changes + 1) / 2};
}

void Engine::set_open(bool open) {
  std::uint64_t changes = changes_.load();
  while (((changes & 1) == 0) != open && !changes_.compare_exchange_weak(changes, changes + 1)) {
  }
}

void Engine::publish_mix_list() {
  auto* fresh = new MixList;
  fresh->reserve(streams_.size());
  for (const auto& [handle, held] : streams_) fresh->push_back({held.stream.get(), held.speaker});
  MixList* old = mix_list_.exchange(fresh);
  // The output's thread may have taken the old list just before the swap; it lets go of it
  // at the end of that render, which takes microseconds.
  const std::uint64_t epoch = mixer_epoch_.load();
  if ((epoch & 1) != 0) {
    while (mixer_epoch_.load(std::memory_order_acquire) == epoch) std::this_thread::yield();
  }
  delete old;
}

template <typename Visit>
void Engine::visit_mix_list(Visit visit) {
  [[maybe_unused]] const std::uint64_t before = mixer_epoch_.fetch_add(1);
  assert((before & 1) == 0 && "a second visitor of the mix list");
  for (const Placed& placed : *mix_list_.load()) visit(placed);
  mixer_epoch_.fetch_add(1, std::memory_order_release);
}

void Engine::render(float* interleaved, std::size_t frames) {
  std::fill_n(interleaved, frames * static_cast<std::size_t>(channels_), 0.0F);
  bool runs_low = false;
  bool playing = false;
  visit_mix_list([&](const Placed& placed) {
    const int slot = slots_[index_of(placed.speaker)].load(std::memory_order_relaxed);
    if (slot >= 0) {
      playing = playing || placed.stream->active();
      runs_low = placed.stream->mix_into(interleaved, channels_, slot, frames) || runs_low;
    }
  });
  sounded_.store(playing, std::memory_order_relaxed);
  if (watch_silence_.load(std::memory_order_relaxed)) {
    silence_.asked(SilenceWatch::Clock::now(), playing);
  }
  if (runs_low) read_ahead_.request();
  // Each stream is clean already; only where several add up, or a resampler overshoots, can
  // the sum pass full scale.
  clean_samples(interleaved, frames * static_cast<std::size_t>(channels_));
}

void Engine::underrun() {
  underruns_.fetch_add(1, std::memory_order_relaxed);
}

void Engine::rest(std::shared_ptr<Waker> waker) {
  bool started = false;
  std::lock_guard lock(play_mutex_);
  // The output's thread, the mix list's one visitor.
  visit_mix_list([&](const Placed& placed) { started = started || placed.stream->active(); });
  if (started) {
    waker->wake();
  } else {
    waker_ = std::move(waker);
  }
}

void Engine::placed(const SinkPlace& place) {
  std::lock_guard lock(place_mutex_);
  place_ = place;
}

SinkPlace Engine::sink_place() const {
  std::lock_guard lock(place_mutex_);
  return place_;
}

void Engine::device_lost() {
  set_open(false);
  visit_mix_list([](const Placed& placed) { placed.stream->mark_stopped(); });
  {
    std::lock_guard lock(keeping_->mutex);
    keeping_->lost = true;
  }
  keeping_->changed.notify_all();
}

void Engine::give_up_silent_output(SilenceWatch::Clock::duration gap) {
  set_open(false);
  visit_mix_list([](const Placed& placed) { placed.stream->mark_stopped(); });
  silence_.gave_up(gap);
}

void Engine::keep_device_open(std::shared_ptr<DeviceKeeping> keeping) {
  pthread_setname_np(pthread_self(), "bass-device");
  for (bool first = true;; first = false) {
    const int error = open_device(*keeping);
    std::unique_lock lock(keeping->mutex);
    if (first) {
      keeping->first_open = error;
      keeping->changed.notify_all();
      if (error != BASS_NO_ERROR) break;
    }
    // A working device is kept until it goes or stops asking for frames; after a failed
    // attempt the next comes in a second.
    if (error == BASS_NO_ERROR) {
      while (!keeping->changed.wait_for(lock, silence_look_interval,
                                        [&] { return keeping->stopping || keeping->lost; })) {
        lock.unlock();
        const bool given_up = keeping->give_up_if_silent();
        lock.lock();
        if (given_up) break;
      }
    } else {
      keeping->changed.wait_for(lock, reopen_interval, [&] { return keeping->stopping; });
    }
    if (keeping->stopping) break;
    keeping->lost = false;
    lock.unlock();
    // Lets the device go first: a card opened directly takes one client only.
    keeping->close_mixer();
    keeping->output.reset();
  }
  keeping->close_mixer();
  keeping->output.reset();
  std::lock_guard lock(keeping->mutex);
  keeping->ended = true;
  keeping->changed.notify_all();
}

void Engine::DeviceKeeping::close_mixer() {
  std::shared_ptr<ClosableRenderer> running;
  {
    std::lock_guard lock(mutex);
    running = mixer;
  }
  // Outside the lock: the call under way may be a device_lost() that takes it.
  if (running) running->close();
}

bool Engine::DeviceKeeping::give_up_if_silent() {
  std::optional<SilenceWatch::Clock::duration> gap;
  engine.pass([&](Engine& owner) {
    if (owner.watch_silence_.load()) gap = owner.silence_.silent(SilenceWatch::Clock::now());
  });
  if (!gap) return false;
  // Closed first, so that an output that wakes up now renders nothing while the streams end.
  close_mixer();
  engine.pass([&](Engine& owner) { owner.give_up_silent_output(*gap); });
  return true;
}

int Engine::open_device(DeviceKeeping& keeping) {
  OpenedOutput opened;
  try {
    opened = keeping.opener(keeping.rate, keeping.channels);
  } catch (const std::bad_alloc&) {
    return BASS_ERR_OUT_OF_MEMORY;
  } catch (...) {
    return BASS_ERR_UNKNOWN;
  }
  // What does not fit is closed here, outside the gate, where a server that stopped
  // answering holds up no one but this thread.
  int error = fit_of(opened, keeping.channels);
  if (error != BASS_NO_ERROR) return error;
  // A closed gate: the engine went while the attempt ran, and what it opened is closed unused.
  error = BASS_ERR_NO_OUTPUT;
  keeping.engine.pass(
      [&](Engine& engine) { error = engine.take(std::move(opened.output), keeping.output); });
  return error;
}

int Engine::take(std::unique_ptr<Output> output, std::unique_ptr<Output>& held) {
  try {
    {
      // No output runs now, so the slots and the plays' mixer state change under no mixer.
      std::lock_guard lock(play_mutex_);
      place(output->layout());
      visit_mix_list([](const Placed& placed) { placed.stream->forget_play(); });
      waker_.reset();
    }
    auto mixer = std::make_shared<ClosableRenderer>(static_cast<Renderer&>(*this));
    {
      std::lock_guard lock(keeping_->mutex);
      keeping_->mixer = mixer;
    }
    output_name_.store(output->name());
    watch_silence_.store(output->on_wall_clock());
    device_period_frames_.store(output->device_period().frames);
    smallest_period_.store(output->device_period().smallest);
    placed({});
    silence_.restart(SilenceWatch::Clock::now());
    held = std::move(output);
    set_open(true);
    held->start(std::move(mixer));
    return BASS_NO_ERROR;
  } catch (const std::bad_alloc&) {
    set_open(false);
    return BASS_ERR_OUT_OF_MEMORY;
  } catch (...) {
    set_open(false);
    return BASS_ERR_UNKNOWN;
  }
}

}  // namespace bass
