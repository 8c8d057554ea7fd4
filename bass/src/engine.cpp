#include "engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>

#include <pthread.h>

#include "bass.h"

namespace bass {

namespace {

// How often a lost device is looked for again; each attempt costs a connection to the server.
constexpr auto reopen_interval = std::chrono::seconds(1);

std::size_t index_of(Speaker speaker) {
  return static_cast<std::size_t>(speaker);
}

}  // namespace

std::unique_ptr<Engine> Engine::open(OutputOpener opener, std::uint32_t rate, int channels,
                                     int& error) {
  auto engine = std::unique_ptr<Engine>(new Engine(std::move(opener), rate, channels));
  auto output = engine->fitting(engine->opener_(rate, channels), error);
  if (!output) return nullptr;
  engine->place(output->layout());
  engine->output_ = std::move(output);
  engine->output_->start(*engine);
  engine->reopener_ = std::thread([raw = engine.get()] { raw->keep_device_open(); });
  return engine;
}

Engine::Engine(OutputOpener opener, std::uint32_t rate, int channels)
    : opener_(std::move(opener)),
      rate_(rate),
      channels_(channels),
      mix_list_(new MixList),
      reopening_(std::make_shared<Reopening>()) {}

Engine::~Engine() {
  {
    std::lock_guard lock(reopening_->mutex);
    reopening_->stopping = true;
  }
  reopening_->changed.notify_all();
  if (reopener_.joinable()) reopener_.join();
  output_.reset();
  delete mix_list_.load();
}

std::unique_ptr<Output> Engine::fitting(OpenedOutput opened, int& error) const {
  if (!opened.output) {
    error = opened.error;
    return nullptr;
  }
  // A slot beyond the frame would be mixed into the next frame's memory.
  if (opened.output->layout().size() != static_cast<std::size_t>(channels_)) {
    error = BASS_ERR_DEVICE_FORMAT;
    return nullptr;
  }
  return std::move(opened.output);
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
  if (lost_.load()) return BASS_ERR_NO_OUTPUT;
  // The device may have come back without this speaker.
  if (!slot_of(held.speaker)) return BASS_ERR_NO_SUCH_SPEAKER;
  if (!held.stream->start()) return BASS_NO_ERROR;
  // The device may have gone between the check and the start; device_lost() then missed it.
  if (lost_.load()) {
    held.stream->mark_stopped();
    return BASS_ERR_NO_OUTPUT;
  }
  return BASS_NO_ERROR;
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
  visit_mix_list([&](const Placed& placed) {
    const int slot = slots_[index_of(placed.speaker)].load(std::memory_order_relaxed);
    if (slot >= 0) {
      runs_low = placed.stream->mix_into(interleaved, channels_, slot, frames) || runs_low;
    }
  });
  if (runs_low) read_ahead_.request();
}

void Engine::underrun() {
  underruns_.fetch_add(1, std::memory_order_relaxed);
}

void Engine::wait_for_read_ahead() {
  read_ahead_.wait_until_answered();
}

void Engine::device_lost() {
  lost_.store(true);
  visit_mix_list([](const Placed& placed) { placed.stream->mark_stopped(); });
}

void Engine::keep_device_open() {
  pthread_setname_np(pthread_self(), "bass-reopen");
  std::unique_lock lock(reopening_->mutex);
  while (!reopening_->stopping) {
    if (lost_.load()) {
      lock.unlock();
      // Lets the device go first: a card opened directly takes one client only.
      output_.reset();
      try_opening();
      lock.lock();
      reopening_->changed.wait(
          lock, [this] { return reopening_->stopping || reopening_->opened.has_value(); });
      if (reopening_->stopping) return;
      OpenedOutput opened = std::move(*reopening_->opened);
      reopening_->opened.reset();
      lock.unlock();
      take(std::move(opened));
      lock.lock();
    }
    reopening_->changed.wait_for(lock, reopen_interval, [this] { return reopening_->stopping; });
  }
}

void Engine::try_opening() {
  try {
    // The attempt holds nothing of the engine's: a free that comes while it hangs (on a
    // server that stopped answering) leaves it behind, and what it opens late is closed
    // unused.
    std::thread([reopening = reopening_, opener = opener_, rate = rate_, channels = channels_] {
      OpenedOutput opened;
      try {
        opened = opener(rate, channels);
      } catch (...) {
        opened = {};
      }
      std::lock_guard lock(reopening->mutex);
      reopening->opened = std::move(opened);
      reopening->changed.notify_all();
    }).detach();
  } catch (...) {
    // No thread for it now; the next attempt comes in a second.
    std::lock_guard lock(reopening_->mutex);
    reopening_->opened = OpenedOutput{};
  }
}

void Engine::take(OpenedOutput opened) {
  try {
    int error = BASS_NO_ERROR;
    std::unique_ptr<Output> output = fitting(std::move(opened), error);
    if (!output) return;
    {
      // No output runs now, so the slots and the plays' mixer state change under no mixer.
      std::lock_guard lock(play_mutex_);
      place(output->layout());
      visit_mix_list([](const Placed& placed) { placed.stream->forget_play(); });
    }
    output_ = std::move(output);
    lost_.store(false);
    output_->start(*this);
  } catch (...) {
    // This device failed; the next attempt comes in a second.
    device_lost();
  }
}

}  // namespace bass
