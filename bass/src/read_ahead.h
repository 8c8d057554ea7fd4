#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bass/stream.h"

namespace bass {

// The library's disk thread: keeps every long stream's ring filled ahead of its play
// position, so that neither the program's thread nor the mixer ever reads a file. It sleeps
// until the mixer asks for a round, which the mixer does when a ring runs low.
class ReadAhead {
 public:
  ReadAhead();
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  void add(std::shared_ptr<Stream> stream);
  void remove(const Stream* stream);
  // Mixer thread. Asks for a round soon; takes no lock and allocates nothing.
  void request();
  // Returns once every round asked for so far has run.
  void wait_until_answered() const;

 private:
  void run();

  std::mutex mutex_;
  std::vector<std::shared_ptr<Stream>> streams_;
  // Counts of rounds asked for and of those answered, compared by their difference.
  std::atomic<std::uint32_t> requests_{0};
  std::atomic<std::uint32_t> answered_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace bass
