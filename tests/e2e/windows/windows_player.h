#pragma once

#include "sound_server.h"
#include "wine_session.h"

namespace test_windows {

// The Windows build's wasapi_player under wine, whose sound goes to `server` through wine's
// PulseAudio driver.
class WindowsPlayer : public WineSession {
 public:
  explicit WindowsPlayer(const test_pulse::SoundServer& server);
};

}  // namespace test_windows
