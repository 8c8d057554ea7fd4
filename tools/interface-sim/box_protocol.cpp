/*
 * Keeps the state of the box as times and flags and does no input or output of its own. receive()
 * queues answers and switches the connection, setMask() marks a frame as owed, and send() turns
 * whatever is due into bytes. The caller supplies the time and uses nextSend() to learn when to
 * call send() again.
 */
#include "box_protocol.h"

namespace interface_sim {

BoxProtocol::BoxProtocol(std::optional<Clock::duration> answerDelay) : answerDelay_(answerDelay) {}

void BoxProtocol::receive(std::string_view bytes, Clock::time_point now) {
  const std::string text = tail_ + std::string(bytes);
  for (std::size_t at = 0; at + 3 <= text.size(); ++at) {
    const std::string_view word(text.data() + at, 3);
    if (word == "Ok?") {
      connected_ = false;
      if (answerDelay_) answers_.push_back(now + *answerDelay_);
    } else if (word == "Ok!") {
      connected_ = true;
      frameOwed_ = true;
    }
  }
  // Two bytes are too short for a whole text, so none is counted twice: "O" and then "k?" gives
  // one "Ok?".
  tail_ = text.substr(text.size() > 2 ? text.size() - 2 : 0);
}

std::string BoxProtocol::send(Clock::time_point now) {
  std::string out;
  // The delay is the same for each answer, so with times that never go back the front is the
  // earliest.
  while (!answers_.empty() && answers_.front() <= now) {
    out += "Yes";
    answers_.pop_front();
  }
  // Changes within one period merge: after a frame at 100 ms, masks set at 120 and 130 ms give one
  // frame at 150 ms with the later mask.
  if (frameWanted() && now >= nextFrame()) {
    out += 'X';
    out += static_cast<char>(mask_);
    lastFrame_ = now;
    frameOwed_ = false;
  }
  return out;
}

void BoxProtocol::setMask(std::uint8_t mask) {
  if (mask != mask_) frameOwed_ = true;
  mask_ = mask;
}

Clock::time_point BoxProtocol::nextFrame() const {
  // Before the first frame this is the clock's epoch, so that frame is due at once.
  return lastFrame_ ? *lastFrame_ + kFramePeriod : Clock::time_point{};
}

std::optional<Clock::time_point> BoxProtocol::nextSend() const {
  std::optional<Clock::time_point> next;
  if (!answers_.empty()) next = answers_.front();
  if (frameWanted() && (!next || nextFrame() < *next)) next = nextFrame();
  return next;
}

}  // namespace interface_sim
