#include "bass/word_wait.h"

#include <windows.h>

namespace bass {

// WaitOnAddress compares the word's own bytes.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

void wait_while_equal(const std::atomic<std::uint32_t>& word, std::uint32_t old) {
  // WaitOnAddress may also return with the word unchanged.
  while (word.load(std::memory_order_acquire) == old) {
    WaitOnAddress(const_cast<std::atomic<std::uint32_t>*>(&word), &old, sizeof old, INFINITE);
  }
}

void wake_all_waiting(std::atomic<std::uint32_t>& word) {
  WakeByAddressAll(&word);
}

}  // namespace bass
