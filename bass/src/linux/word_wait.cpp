/*
 * Threads sleep on an atomic word until a changed value is stored and notified.
 */
#include "bass/word_wait.h"

namespace bass {

void wait_while_equal(const std::atomic<std::uint32_t>& word, std::uint32_t old) {
  word.wait(old, std::memory_order_acquire);
}

void wake_all_waiting(std::atomic<std::uint32_t>& word) {
  word.notify_all();
}

}  // namespace bass
