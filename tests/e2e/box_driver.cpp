/*
 * Plays the interface box on a thread of its own: it waits for bytes from the program, hands them
 * to the protocol object, writes what that has due and wakes waiting callers. The state shared
 * with the test is guarded by mutex_, which the thread lets go while it polls.
 */
#include "box_driver.h"

#include <poll.h>

#include <algorithm>

namespace e2e {

using namespace std::chrono_literals;

// thread_ is the last member, so the line, the mutex and the protocol exist before run() uses
// them.
BoxDriver::BoxDriver(const std::filesystem::path& programDirectory,
                     std::optional<Clock::duration> answerDelay)
    : link_(programDirectory, line_.slavePath()), box_(answerDelay), thread_([this] { run(); }) {}

BoxDriver::~BoxDriver() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
}

void BoxDriver::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // Rounded up so that poll does not time out before a send is due; the 20 ms cap bounds how
    // late stop_ or a new mask is noticed.
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(
        box_.nextSend().value_or(Clock::now() + 20ms) - Clock::now());
    wait = std::clamp(wait, 0ms, 20ms);
    lock.unlock();
    pollfd master{line_.masterFd(), POLLIN, 0};
    ::poll(&master, 1, static_cast<int>(wait.count()));
    lock.lock();
    const std::string received = line_.readAvailable();
    if (!received.empty()) {
      receptions_.push_back({Clock::now(), received});
      box_.receive(received, receptions_.back().at);
    }
    const std::string due = box_.send(Clock::now());
    const std::size_t written = line_.write(due);
    const Clock::time_point now = Clock::now();
    if (written == due.size() && due.find('X') != std::string::npos && !maskSent_) maskSent_ = now;
    changed_.notify_all();
  }
}

bool BoxDriver::waitConnected(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return box_.connected(); });
}

std::optional<Clock::time_point> BoxDriver::sendMask(std::uint8_t mask) {
  std::unique_lock lock(mutex_);
  box_.setMask(mask);
  // Cleared under the same lock as the new mask is set, so a frame that left with the earlier mask
  // cannot end the wait.
  maskSent_.reset();
  changed_.wait_for(lock, 2s, [this] { return maskSent_.has_value(); });
  return maskSent_;
}

std::string BoxDriver::received() const {
  std::string received;
  for (const Reception& reception : receptions()) received += reception.bytes;
  return received;
}

std::vector<BoxDriver::Reception> BoxDriver::receptions() const {
  std::lock_guard lock(mutex_);
  return receptions_;
}

}  // namespace e2e
