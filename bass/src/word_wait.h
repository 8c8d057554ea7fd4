#pragma once

#include <atomic>
#include <cstdint>

namespace bass {

// Sleeping until another thread changes a word, as std::atomic's wait and notify_all do. The
// waits of MinGW's libstdc++ can miss a wake-up and then sleep for good, so on Windows the
// system's own address waits do it.

// Returns once `word` no longer holds `old`; what was stored before the change is visible.
void wait_while_equal(const std::atomic<std::uint32_t>& word, std::uint32_t old);
// Wakes every thread waiting on `word`. Takes no lock of ours: the mixer calls it.
void wake_all_waiting(std::atomic<std::uint32_t>& word);

}  // namespace bass
