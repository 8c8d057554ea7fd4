/*
 * Plays sounds through SDL_mixer for comparison with the library. The constructor opens the
 * device, load turns mono samples into a stereo chunk, and play starts a chunk by the number load
 * returned.
 */
#include "sdl_peer.h"

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace sink_bench {

std::vector<std::string> sdl_drivers(const test_pulse::SoundServerKind& kind) {
  // Kinds are told apart by address, so a copy of `pipewire` would not match.
  if (&kind == &test_pulse::pipewire) return {"pulseaudio", "pipewire"};
  return {"pulseaudio"};
}

SdlPeer::SdlPeer(const char* driver, int chunk) {
  // SDL reads the variable in SDL_Init, so it is set first.
  setenv("SDL_AUDIODRIVER", driver, 1);
  if (SDL_Init(SDL_INIT_AUDIO) != 0) throw std::runtime_error(SDL_GetError());
  if (Mix_OpenAudio(48000, AUDIO_F32SYS, 2, chunk) != 0) {
    SDL_Quit();
    throw std::runtime_error(Mix_GetError());
  }
  Mix_AllocateChannels(16);
}

SdlPeer::~SdlPeer() {
  Mix_HaltChannel(-1);
  for (Mix_Chunk* chunk : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_Quit();
}

int SdlPeer::load(const std::vector<float>& mono, std::size_t slot) {
  std::vector<float>& stereo = stereo_.emplace_back(mono.size() * 2, 0.0F);
  for (std::size_t i = 0; i < mono.size(); ++i) stereo[2 * i + slot] = mono[i];
  // SDL_mixer does not copy these samples: stereo_ must keep them while the chunk lives. Growing
  // stereo_ moves the inner vectors, but their buffers stay where they are.
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stereo.data()),
                                       static_cast<Uint32>(stereo.size() * sizeof(float)));
  if (chunk == nullptr) throw std::runtime_error(Mix_GetError());
  chunks_.push_back(chunk);
  return static_cast<int>(chunks_.size() - 1);
}

void SdlPeer::play(int sound, int channel) {
  if (Mix_PlayChannel(channel, chunks_.at(static_cast<std::size_t>(sound)), 0) < 0) {
    throw std::runtime_error(Mix_GetError());
  }
}

}  // namespace sink_bench
