#pragma once

#include <chrono>

namespace vardenkol {

// The elapsed-time clock, the wall clock and the processing of pending window events.
class EventPump {
 public:
  virtual ~EventPump() = default;

  virtual std::chrono::steady_clock::time_point now() = 0;
  // The time of day that the journal and the status line tell.
  virtual std::chrono::system_clock::time_point wallClock() {
    return std::chrono::system_clock::now();
  }
  // Handles the window events that are pending, waiting at most `limit` for the
  // first one, so that a wait loop built on it does not spin the processor.
  virtual void processEvents(std::chrono::milliseconds limit) = 0;
};

}  // namespace vardenkol
