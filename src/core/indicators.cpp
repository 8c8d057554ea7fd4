#include "core/controller.h"

namespace vardenkol {

// A square keeps its sensor side (green/cyan: free, anything else: active or no
// interface) and shows on it whether the channel plays.
void Controller::IndicatorPass() {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const bool playing = IsPlaying(static_cast<std::int16_t>(channel));
    const Colour current = platform_.window.sensorColour(channel);
    const bool sensorFree = current == kGreen || current == kCyan;
    if (playing) {
      platform_.window.setSensorColour(channel, sensorFree ? kCyan : kMagenta);
    } else {
      platform_.window.setSensorColour(channel, sensorFree ? kGreen : kRed);
    }
  }
}

}  // namespace vardenkol
