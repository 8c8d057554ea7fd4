#pragma once

#include <memory>
#include <string>

#include "players_in_turn.h"
#include "sound_server.h"
#include "wine_session.h"

namespace sink_bench {

// The Windows build's sdl_wasapi_player under wine: SDL_mixer on SDL's WASAPI driver, whose
// sound goes to `server` through wine's PulseAudio driver.
class SdlUnderWine : public test_windows::WineSession {
 public:
  explicit SdlUnderWine(const test_pulse::SoundServer& server);

  // Null, with the reason on standard error, where the player was not built (it is asked
  // for) or does not start.
  static std::unique_ptr<SdlUnderWine> start(const test_pulse::SoundServer& server);
};

// SDL_mixer in `player`, open at chunks of `chunk` frames with the WAV file at `path` loaded
// (none for a device held open in silence).
class SdlWasapi : public Player {
 public:
  SdlWasapi(SdlUnderWine& player, int chunk, const std::string& path = {});
  ~SdlWasapi() override;
  void play() override;

 private:
  SdlUnderWine& player_;
};

}  // namespace sink_bench
