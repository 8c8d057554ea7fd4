#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vardenkol {

// The one line that tells from outside how the program is: the link, the last sensor event
// and its time, the plays since start, the last failure, and a box that waits for OK.
class ServiceStatus {
 public:
  using Clock = std::chrono::system_clock;

  void setLink(std::string state) { link_ = std::move(state); }
  void sensorEvent(const std::string& what, Clock::time_point at);
  void played() { ++plays_; }
  void failed(const std::string& what, Clock::time_point at);
  void boxOpened(const std::string& text, Clock::time_point at);
  void boxClosed() { box_.reset(); }

  std::string text() const;

 private:
  std::string link_ = "not opened yet";
  std::string lastSensor_ = "none";
  long long plays_ = 0;
  std::string lastFailure_ = "none";
  std::optional<std::string> box_;
};

}  // namespace vardenkol
