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
      nextFrame_ = now;
    }
  }
  tail_ = text.substr(text.size() > 2 ? text.size() - 2 : 0);
}

std::string BoxProtocol::send(Clock::time_point now) {
  std::string out;
  while (!answers_.empty() && answers_.front() <= now) {
    out += "Yes";
    answers_.pop_front();
  }
  if (connected_ && now >= nextFrame_) {
    out += 'X';
    out += static_cast<char>(mask_);
    // A late caller gets one frame, not a burst that makes up for lost time.
    nextFrame_ += kFramePeriod;
    if (nextFrame_ <= now) nextFrame_ = now + kFramePeriod;
  }
  return out;
}

std::optional<Clock::time_point> BoxProtocol::nextSend() const {
  std::optional<Clock::time_point> next;
  if (!answers_.empty()) next = answers_.front();
  if (connected_ && (!next || nextFrame_ < *next)) next = nextFrame_;
  return next;
}

}  // namespace interface_sim
