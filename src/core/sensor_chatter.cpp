/*
 * Turns sensor masks into a limited number of journal lines. frame() writes a change or counts it
 * by channel; flush() ends the second, has the counts written and renews the allowance. An
 * unchanged frame does not flush, so flush() needs calls of its own for a summary to appear once
 * the sensors are quiet.
 */
#include "core/sensor_chatter.h"

#include <numeric>

#include "core/channel_name.h"

namespace vardenkol {

std::string DescribeSensors(std::uint8_t mask) {
  if (mask == 0) return "all free";
  std::string active;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if ((mask & (1u << channel)) == 0) continue;
    if (!active.empty()) active += ", ";
    active += ChannelName(channel);
  }
  return active + " active";
}

bool SensorChatter::frame(std::uint8_t mask, Clock::time_point now) {
  const std::uint8_t before = last_.value_or(0);
  // An empty last_ equals no mask, so the first frame is a change even when it is 0.
  if (last_ == mask) return false;
  last_ = mask;
  // Follows the update of last_, so that the summary ends with the new mask.
  flush(now);
  if (linesThisSecond_ == 0) secondStart_ = now;
  if (linesThisSecond_ < kLinesPerSecond) {
    ++linesThisSecond_;
    journal_.write(Priority::Info, "sensors: " + DescribeSensors(mask));
    return true;
  }
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // From 0b0001 to 0b0100 the difference is 0b0101: channels 0 and 2 each count one.
    if (((before ^ mask) & (1u << channel)) != 0) ++heldBack_[channel];
  }
  return true;
}

void SensorChatter::flush(Clock::time_point now) {
  if (linesThisSecond_ == 0 || now - secondStart_ < std::chrono::seconds(1)) return;
  summarise();
  linesThisSecond_ = 0;
}

void SensorChatter::summarise() {
  const int total = std::accumulate(heldBack_.begin(), heldBack_.end(), 0);
  if (total == 0) return;
  std::string flapped;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    if (heldBack_[channel] == 0) continue;
    if (!flapped.empty()) flapped += ", ";
    flapped += ChannelName(channel) + " " + std::to_string(heldBack_[channel]) + " times";
  }
  journal_.write(Priority::Warning, "sensors flapping: " + flapped + " more within a second; now " +
                                        DescribeSensors(last_.value_or(0)));
  heldBack_.fill(0);
}

}  // namespace vardenkol
