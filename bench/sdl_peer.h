#pragma once

#include <SDL2/SDL_mixer.h>

#include <vector>

namespace sink_bench {

// SDL_mixer, the peer the library is measured beside: 48 kHz stereo 32-bit float, in chunks of
// `chunk` frames (512 is SDL_mixer's usual), through SDL's `driver` backend (its PulseAudio
// backend misroutes 7.1 slots 6/7, so the peer plays stereo, which is enough for timing).
class SdlPeer {
 public:
  explicit SdlPeer(const char* driver = "pulseaudio", int chunk = 512);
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
