// Waiting on a word until another thread changes it: a wake-up that is lost leaves a thread
// asleep for good (a closing gate, the disk thread, BASS_Free joining it).

#include "bass/word_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

// Two threads hand a turn to each other through one word, each sleeping until it is its own:
// every hand-over is a wake-up that must not be missed.
TEST(WordWait, TwoThreadsTakingTurnsNeverMissAWakeUp) {
  constexpr std::uint32_t turns = 200000;
  // Shared with the threads, which a lost wake-up leaves behind when the test gives up.
  struct Turns {
    std::atomic<std::uint32_t> turn{0};
    std::atomic<int> done{0};
  };
  const auto shared = std::make_shared<Turns>();
  const auto take_turns = [shared](std::uint32_t first) {
    for (std::uint32_t mine = first; mine < turns; mine += 2) {
      for (std::uint32_t seen = shared->turn.load(); seen != mine; seen = shared->turn.load()) {
        bass::wait_while_equal(shared->turn, seen);
      }
      shared->turn.store(mine + 1, std::memory_order_release);
      bass::wake_all_waiting(shared->turn);
    }
    ++shared->done;
  };
  std::thread even(take_turns, 0);
  std::thread odd(take_turns, 1);
  if (!test_support::WaitUntil([&] { return shared->done.load() == 2; }, 60s)) {
    even.detach();
    odd.detach();
    FAIL() << "asleep at turn " << shared->turn.load() << " of " << turns;
  }
  even.join();
  odd.join();
  EXPECT_EQ(shared->turn.load(), turns);
}

}  // namespace
}  // namespace bass_test
