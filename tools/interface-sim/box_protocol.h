#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace interface_sim {

using Clock = std::chrono::steady_clock;

// The interface box's side of the link, without the line itself: it is told what arrived
// and when, and says what to send. Every "Ok?" is answered with "Yes" after the answer
// delay (never, without one). "Ok!" connects the box: from then on it sends its sensor
// frame, "X" and the mask, at once and whenever the mask changes, and repeats it every 50 ms
// while any sensor is active; frames are never closer than 50 ms. A later "Ok?" (a program
// that started again) stops the frames until the next "Ok!".
class BoxProtocol {
 public:
  static constexpr std::chrono::milliseconds kFramePeriod{50};

  explicit BoxProtocol(std::optional<Clock::duration> answerDelay);

  // Bytes from the program; a text may be split over several calls.
  void receive(std::string_view bytes, Clock::time_point now);
  // Everything due at `now`: answers first, then at most one frame.
  std::string send(Clock::time_point now);
  // The earliest time at which send() has something new, or nothing while idle.
  std::optional<Clock::time_point> nextSend() const;

  bool connected() const { return connected_; }
  std::uint8_t mask() const { return mask_; }
  void setMask(std::uint8_t mask);

 private:
  std::optional<Clock::duration> answerDelay_;
  std::string tail_;  // the last two bytes received, for texts split over calls
  std::deque<Clock::time_point> answers_;
  bool connected_ = false;
  bool frameOwed_ = false;  // the mask changed, or the box connected, since the last frame
  std::optional<Clock::time_point> lastFrame_;
  std::uint8_t mask_ = 0;

  bool frameWanted() const { return connected_ && (frameOwed_ || mask_ != 0); }
  Clock::time_point nextFrame() const;
};

}  // namespace interface_sim
