#include "read_ahead.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>

namespace bass {

namespace {
// Far shorter than a ring: a late round never lets the mixer run dry.
constexpr auto round_interval = std::chrono::milliseconds(20);
}  // namespace

ReadAhead::ReadAhead() : thread_([this] { run(); }) {}

ReadAhead::~ReadAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  woken_.notify_one();
  thread_.join();
}

void ReadAhead::add(std::shared_ptr<Stream> stream) {
  {
    std::lock_guard lock(mutex_);
    streams_.push_back(std::move(stream));
  }
  wake();
}

void ReadAhead::remove(const Stream* stream) {
  std::lock_guard lock(mutex_);
  std::erase_if(streams_, [stream](const auto& held) { return held.get() == stream; });
}

void ReadAhead::wake() {
  {
    std::lock_guard lock(mutex_);
    wake_requested_ = true;
  }
  woken_.notify_one();
}

void ReadAhead::run() {
  pthread_setname_np(pthread_self(), "bass-read-ahead");
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Filled outside the lock, so that adding or removing a stream never waits for the disk;
    // a stream removed meanwhile lives on in this copy until its round ends.
    std::vector<std::shared_ptr<Stream>> round = streams_;
    wake_requested_ = false;
    lock.unlock();
    for (const auto& stream : round) stream->read_ahead();
    round.clear();
    lock.lock();
    woken_.wait_for(lock, round_interval, [this] { return stopping_ || wake_requested_; });
  }
}

}  // namespace bass
