#pragma once

#include <SDL2/SDL_mixer.h>

#include <array>
#include <string>
#include <vector>

#include "sound_servers.h"

namespace sink_bench {

// SDL_mixer's usual chunk and the smaller ones a game that wants a quick start picks.
inline constexpr std::array<int, 3> sdl_chunks{512, 256, 128};

// SDL's drivers that reach `kind`'s server, by SDL_AUDIODRIVER's names: its PulseAudio driver,
// and on PipeWire its PipeWire driver too.
std::vector<std::string> sdl_drivers(const test_pulse::SoundServerKind& kind);

// SDL_mixer, the peer the library is measured beside: 48 kHz stereo 32-bit float, in chunks of
// `chunk` frames (512 is SDL_mixer's usual), through SDL's `driver` backend (its PulseAudio
// backend misroutes 7.1 slots 6/7, so the peer plays stereo, which is enough for timing).
class SdlPeer {
 public:
  explicit SdlPeer(const char* driver = "pulseaudio", int chunk = 512);
  ~SdlPeer();
  SdlPeer(const SdlPeer&) = delete;
  SdlPeer& operator=(const SdlPeer&) = delete;

  // Makes a sound of `mono` on the left speaker (slot 0) or the right one (slot 1); returns its
  // number for play().
  int load(const std::vector<float>& mono, std::size_t slot = 0);
  // Starts (or restarts) sound `sound` on mixer channel `channel`, returning at once.
  void play(int sound, int channel);

 private:
  std::vector<std::vector<float>> stereo_;
  std::vector<Mix_Chunk*> chunks_;
};

}  // namespace sink_bench
