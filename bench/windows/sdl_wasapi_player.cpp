// SDL_mixer on SDL's WASAPI driver, the peer that the Windows bass.dll is measured beside under
// wine: driven a line at a time from standard input by a benchmark on the Linux side, which
// records what reaches the sink. One process (one wine prefix) serves a whole run; each command
// answers with one line:
//
//   open <chunk>  open 1 <SDL's driver> | open 0 <SDL's error>   48 kHz stereo 32-bit float
//   load <path>   load 1 | load 0 <SDL's error>                   a WAV file, the sound to play
//   play          play 1 | play 0 <SDL's error>                   on mixer channel 0, at once
//   playing       playing <Mix_Playing(0)>
//   close         close 1                                         the sound and the device gone
//   quit          quit, and the player ends
//
// A path is a Windows path (wine shows the Linux root as Z:).

#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

bool opened = false;
Mix_Chunk* sound = nullptr;

void answer(const std::string& line) {
  std::cout << line << std::endl;
}

void close() {
  if (sound != nullptr) {
    Mix_HaltChannel(-1);
    Mix_FreeChunk(sound);
    sound = nullptr;
  }
  if (!opened) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  opened = false;
}

void open(int chunk) {
  // Forced, so that no other driver's figures pass for WASAPI's.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "wasapi");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    answer(std::string("open 0 ") + SDL_GetError());
    return;
  }
  if (Mix_OpenAudio(48000, AUDIO_F32SYS, 2, chunk) != 0) {
    answer(std::string("open 0 ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(16);
  opened = true;
  answer(std::string("open 1 ") + SDL_GetCurrentAudioDriver());
}

void serve(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "open") {
    close();
    int chunk = 512;
    words >> chunk;
    open(chunk);
  } else if (command == "load") {
    std::string path;
    words >> path;
    if (sound != nullptr) Mix_FreeChunk(sound);
    sound = Mix_LoadWAV(path.c_str());
    answer(sound != nullptr ? "load 1" : std::string("load 0 ") + Mix_GetError());
  } else if (command == "play") {
    answer(opened && sound != nullptr && Mix_PlayChannel(0, sound, 0) >= 0
               ? "play 1"
               : std::string("play 0 ") + Mix_GetError());
  } else if (command == "playing") {
    // SDL_mixer's channels are gone while the device is closed.
    answer("playing " + std::to_string(opened ? Mix_Playing(0) : 0));
  } else if (command == "close") {
    close();
    answer("close 1");
  } else {
    answer("unknown " + command);
  }
}

}  // namespace

int main() {
  SDL_SetMainReady();
  answer("ready");
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("quit", 0) == 0) break;
    if (!line.empty()) serve(line);
  }
  close();
  SDL_Quit();
  answer("quit");
  return 0;
}
