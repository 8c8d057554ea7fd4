#pragma once

#include <SDL2/SDL_mixer.h>

#include <vector>

namespace sink_bench {

// SDL_mixer, the peer the library is measured beside: 48 kHz stereo 32-bit float, chunks of
// 512 frames, through SDL's PulseAudio backend (its 7.1 slots 6/7 are misrouted, so the peer
// plays stereo, which is enough for timing).
class SdlPeer {
 public:
  SdlPeer();
  ~SdlPeer();
  SdlPeer(const SdlPeer&) = delete;
  SdlPeer& operator=(const SdlPeer&) = delete;

  // Makes a sound of `mono` on the left speaker; returns its number for play().
  int load_left(const std::vector<float>& mono);
  // Starts (or restarts) sound `sound` on mixer channel `channel`, returning at once.
  void play(int sound, int channel);

 private:
  std::vector<std::vector<float>> stereo_;
  std::vector<Mix_Chunk*> chunks_;
};

}  // namespace sink_bench
