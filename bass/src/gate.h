#pragma once

#include <atomic>
#include <cstdint>

#include "bass/word_wait.h"

namespace bass {

// A way to an object that its owner can close: once close() has returned, no thread reaches
// the object through the gate again, so the owner may free it while a thread that holds the
// gate is still held up elsewhere (inside a sound server's call, say). Passing takes no lock,
// so a real-time thread passes it every period without waiting for anyone; close() waits for
// the visit under way. The gate itself must outlive its visitors (they share it).
template <typename Target>
class Gate {
 public:
  explicit Gate(Target& target) : target_(&target) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Runs `visit` on the target unless the gate is closed; false when it is.
  template <typename Visit>
  bool pass(Visit visit) {
    if ((state_.fetch_add(1, std::memory_order_acquire) & closed) != 0) {
      leave();
      return false;
    }
    visit(*target_);
    leave();
    return true;
  }

  void close() {
    std::uint32_t seen = state_.fetch_or(closed, std::memory_order_acquire) | closed;
    while (seen != closed) {
      wait_while_equal(state_, seen);
      seen = state_.load(std::memory_order_acquire);
    }
  }

 private:
  // The state word: this bit once closed, below it the visitors under way.
  static constexpr std::uint32_t closed = std::uint32_t{1} << 31;

  void leave() {
    // The last visitor out of a closed gate wakes its closer.
    if (state_.fetch_sub(1, std::memory_order_release) == (closed | 1)) wake_all_waiting(state_);
  }

  Target* const target_;
  std::atomic<std::uint32_t> state_{0};
};

}  // namespace bass
