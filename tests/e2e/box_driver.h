#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "box_protocol.h"
#include "com_link.h"
#include "pseudo_terminal.h"

namespace e2e {

using interface_sim::Clock;

// The interface box's protocol on a pseudo-terminal behind `com1`, spoken from a thread of
// the test, which notes when each frame leaves.
class BoxDriver {
 public:
  BoxDriver(const std::filesystem::path& programDirectory,
            std::optional<Clock::duration> answerDelay);
  ~BoxDriver();
  BoxDriver(const BoxDriver&) = delete;
  BoxDriver& operator=(const BoxDriver&) = delete;

  // The pseudo-terminal the program opens as its serial port.
  const std::string& linePath() const { return line_.slavePath(); }
  // Whether the program confirmed the handshake within `timeout`.
  bool waitConnected(std::chrono::milliseconds timeout);
  // Sets the sensors and waits for the first frame that carries them; returns when its last
  // byte was written, or nothing when no frame left within two seconds.
  std::optional<Clock::time_point> sendMask(std::uint8_t mask);
  // Everything the program has sent so far.
  std::string received() const;
  // The same as it arrived: each piece with the time it was read.
  struct Reception {
    Clock::time_point at;
    std::string bytes;
  };
  std::vector<Reception> receptions() const;

 private:
  void run();

  interface_sim::PseudoTerminal line_;
  interface_sim::ComLink link_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  interface_sim::BoxProtocol box_;
  std::vector<Reception> receptions_;
  std::optional<Clock::time_point> maskSent_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace e2e
