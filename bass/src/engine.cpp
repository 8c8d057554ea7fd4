#include "engine.h"

#include <algorithm>
#include <thread>

#include "bass.h"

namespace bass {

std::unique_ptr<Engine> Engine::open(const OutputOpener& opener, std::uint32_t rate, int channels,
                                     int& error) {
  OpenedOutput opened = opener(rate, channels);
  if (!opened.output) {
    error = opened.error;
    return nullptr;
  }
  auto engine = std::unique_ptr<Engine>(new Engine(std::move(opened.output), rate, channels));
  engine->output_->start(*engine);
  return engine;
}

Engine::Engine(std::unique_ptr<Output> output, std::uint32_t rate, int channels)
    : rate_(rate),
      channels_(channels),
      layout_(output->layout()),
      mix_list_(new MixList),
      output_(std::move(output)) {}

Engine::~Engine() {
  output_.reset();
  delete mix_list_.load();
}

std::optional<int> Engine::slot_of(Speaker speaker) const {
  const auto found = std::find(layout_.begin(), layout_.end(), speaker);
  if (found == layout_.end()) return std::nullopt;
  return static_cast<int>(found - layout_.begin());
}

void Engine::add(std::uint32_t handle, std::shared_ptr<Stream> stream) {
  if (stream->streamed()) read_ahead_.add(stream);
  streams_.emplace(handle, std::move(stream));
  publish_mix_list();
}

bool Engine::remove(std::uint32_t handle) {
  const auto found = streams_.find(handle);
  if (found == streams_.end()) return false;
  std::shared_ptr<Stream> stream = std::move(found->second);
  streams_.erase(found);
  publish_mix_list();
  if (stream->streamed()) read_ahead_.remove(stream.get());
  return true;
}

Stream* Engine::find(std::uint32_t handle) const {
  const auto found = streams_.find(handle);
  return found == streams_.end() ? nullptr : found->second.get();
}

int Engine::play(Stream& stream) {
  if (lost_.load()) return BASS_ERR_NO_OUTPUT;
  if (!stream.start()) return BASS_NO_ERROR;
  if (stream.streamed()) read_ahead_.wake();
  // The device may have gone between the check and the start; device_lost() then missed it.
  if (lost_.load()) {
    stream.mark_stopped();
    return BASS_ERR_NO_OUTPUT;
  }
  return BASS_NO_ERROR;
}

void Engine::publish_mix_list() {
  auto* fresh = new MixList;
  fresh->reserve(streams_.size());
  for (const auto& [handle, stream] : streams_) fresh->push_back(stream.get());
  MixList* old = mix_list_.exchange(fresh);
  // The output's thread may have taken the old list just before the swap; it lets go of it
  // at the end of that render, which takes microseconds.
  const std::uint64_t epoch = mixer_epoch_.load();
  if ((epoch & 1) != 0) {
    while (mixer_epoch_.load(std::memory_order_acquire) == epoch) std::this_thread::yield();
  }
  delete old;
}

void Engine::render(float* interleaved, std::size_t frames) {
  std::fill_n(interleaved, frames * static_cast<std::size_t>(channels_), 0.0F);
  mixer_epoch_.fetch_add(1);
  for (Stream* stream : *mix_list_.load()) stream->mix_into(interleaved, channels_, frames);
  mixer_epoch_.fetch_add(1, std::memory_order_release);
}

void Engine::device_lost() {
  lost_.store(true);
  mixer_epoch_.fetch_add(1);
  for (Stream* stream : *mix_list_.load()) stream->mark_stopped();
  mixer_epoch_.fetch_add(1, std::memory_order_release);
}

}  // namespace bass
