#pragma once

#include "com_one_box.h"
#include "sound_server.h"
#include "wine_session.h"

namespace test_windows {

// The Windows build's window_driver under wine, on an X display of the prefix's own, whose
// sound goes to `server` through wine's PulseAudio driver and whose COM1 is `box`.
class WindowDriverSession : public WineSession {
 public:
  WindowDriverSession(const test_pulse::SoundServer& server, const ComOneBox& box);
};

}  // namespace test_windows
