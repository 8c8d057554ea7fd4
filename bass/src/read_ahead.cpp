/*
 * Refills streams on a thread of its own, driven by two counters. A request raises the first and
 * wakes the thread, which fills a copy of the stream list and publishes the count it started from
 * as answered. One round can so answer several requests.
 */
#include "bass/read_ahead.h"

#include <pthread.h>

#include <algorithm>

#include "bass/word_wait.h"

namespace bass {

namespace {
// The signed difference survives wraparound: 0xFFFFFFFF against 1 gives -2, so it comes before.
// The counts must stay less than 2^31 apart.
bool before(std::uint32_t count, std::uint32_t other) {
  return static_cast<std::int32_t>(count - other) < 0;
}
}  // namespace

ReadAhead::ReadAhead() : thread_([this] { run(); }) {}

ReadAhead::~ReadAhead() {
  // Set before the request, so that the thread, once woken by the new count, sees it and returns.
  stopping_.store(true);
  request();
  thread_.join();
}

void ReadAhead::add(std::shared_ptr<Stream> stream) {
  std::lock_guard lock(mutex_);
  streams_.push_back(std::move(stream));
}

void ReadAhead::remove(const Stream* stream) {
  std::lock_guard lock(mutex_);
  std::erase_if(streams_, [stream](const auto& held) { return held.get() == stream; });
}

void ReadAhead::request() {
  requests_.fetch_add(1, std::memory_order_release);
  wake_all_waiting(requests_);
}

void ReadAhead::wait_until_answered() const {
  const std::uint32_t asked = requests_.load(std::memory_order_acquire);
  for (std::uint32_t done = answered_.load(std::memory_order_acquire); before(done, asked);
       done = answered_.load(std::memory_order_acquire)) {
    wait_while_equal(answered_, done);
  }
}

void ReadAhead::run() {
  pthread_setname_np(pthread_self(), "bass-read-ahead");
  for (;;) {
    // Taken before the list is copied: a request made during the round changes the count, and the
    // wait below returns at once.
    const std::uint32_t asked = requests_.load(std::memory_order_acquire);
    if (stopping_.load()) return;
    // Filled outside the lock, so that adding or removing a stream never waits for the disk;
    // a stream removed meanwhile lives on in this copy until its round ends.
    std::vector<std::shared_ptr<Stream>> round;
    {
      std::lock_guard lock(mutex_);
      round = streams_;
    }
    for (const auto& stream : round) stream->read_ahead();
    round.clear();
    answered_.store(asked, std::memory_order_release);
    wake_all_waiting(answered_);
    wait_while_equal(requests_, asked);
  }
}

}  // namespace bass
