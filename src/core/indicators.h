#pragma once

#include <array>

#include "core/channel_count.h"
#include "core/colour.h"
#include "core/window.h"

namespace vardenkol {

// The eight squares beside the Test buttons, painted from what is known of each channel:
// its sensor's side (free, or active or no interface) and whether it shows as playing.
//   red: active or no interface, idle    magenta: active or no interface, playing
//   green: free, idle                    cyan: free, playing
class Indicators {
 public:
  explicit Indicators(Window& window) : window_(window) {}

  // Every square: no interface (red), or the interface found (green).
  void noInterface();
  void interfaceFound();
  // A frame's bit: clear paints green whether or not the channel plays; set on an idle
  // channel paints magenta, as that channel is started.
  void sensorFree(int channel);
  void sensorStarts(int channel);
  // The indicator pass: the square keeps its sensor side and shows the channel's playing.
  void showPlaying(int channel, bool playing);

  Colour colour(int channel) const;

 private:
  struct Square {
    bool sensorFree = false;
    bool playing = false;
  };
  void paint(int channel, Square square);

  Window& window_;
  // As the window makes them: red.
  std::array<Square, kChannelCount> squares_{};
};

}  // namespace vardenkol
