/*
 * Keeps two facts per channel and repaints its square through paint, so the stored state and the
 * window's colour change together.
 */
#include "core/indicators.h"

namespace vardenkol {

void Indicators::noInterface() {
  for (int channel = 0; channel < kChannelCount; ++channel) paint(channel, {false, false});
}

void Indicators::interfaceFound() {
  for (int channel = 0; channel < kChannelCount; ++channel) paint(channel, {true, false});
}

void Indicators::sensorFree(int channel) {
  paint(channel, {true, false});
}

void Indicators::sensorStarts(int channel) {
  paint(channel, {false, true});
}

void Indicators::showPlaying(int channel, bool playing) {
  // Only the playing half is new: a green square turns cyan, a red one magenta. The at call throws
  // for a channel out of range.
  paint(channel, {squares_.at(channel).sensorFree, playing});
}

Colour Indicators::colour(int channel) const {
  const Square& square = squares_.at(channel);
  if (square.playing) return square.sensorFree ? kCyan : kMagenta;
  return square.sensorFree ? kGreen : kRed;
}

void Indicators::paint(int channel, Square square) {
  squares_.at(channel) = square;
  window_.setSensorColour(channel, colour(channel));
}

}  // namespace vardenkol
