/*
 * Drives an SDL_mixer player that runs under wine, by text commands and replies. SdlUnderWine is
 * the running process, and each SdlWasapi is one spell with its device open: open, perhaps load,
 * play, then close. The process must outlive every SdlWasapi, which holds only a reference to it.
 */
#include "sdl_under_wine.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace sink_bench {

SdlUnderWine::SdlUnderWine(const test_pulse::SoundServer& server)
    : WineSession(VARDENKOL_SDL_WASAPI_PLAYER, {"--audio", "pulse"}, server.environment()) {}

std::unique_ptr<SdlUnderWine> SdlUnderWine::start(const test_pulse::SoundServer& server) {
  if (!std::filesystem::exists(VARDENKOL_SDL_WASAPI_PLAYER)) {
    std::fprintf(stderr,
                 "no SDL_mixer under wine: %s is built by\n"
                 "  cmake --preset windows -DVARDENKOL_WINDOWS_SDL=ON &&"
                 " cmake --build --preset windows --target sdl_wasapi_player\n",
                 VARDENKOL_SDL_WASAPI_PLAYER);
    return nullptr;
  }
  try {
    return std::make_unique<SdlUnderWine>(server);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the SDL player does not run under wine: %s\n", error.what());
    return nullptr;
  }
}

SdlWasapi::SdlWasapi(SdlUnderWine& player, int chunk, const std::string& path) : player_(player) {
  // The reply has to match in full, so a device opened on another driver is refused too.
  if (const std::string opened = player_.ask("open " + std::to_string(chunk));
      opened != "open 1 wasapi") {
    throw std::runtime_error("SDL_mixer did not open on WASAPI: " + opened);
  }
  if (path.empty()) return;
  if (const std::string loaded = player_.ask("load " + SdlUnderWine::windows_path(path));
      loaded != "load 1") {
    // The destructor will not run after this throw, so the device is closed here, ready for the
    // next open.
    player_.ask("close");
    throw std::runtime_error("SDL_mixer did not load the burst: " + loaded);
  }
}

SdlWasapi::~SdlWasapi() {
  try {
    // An exception must not leave a destructor, so a failed request ends here.
    player_.ask("close");
  } catch (const std::exception&) {
    // The player has died: nothing is left to close, and the run ends on what killed it.
  }
}

void SdlWasapi::play() {
  player_.ask("play");
}

}  // namespace sink_bench
