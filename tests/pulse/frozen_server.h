#pragma once

#include <sys/types.h>

#include <vector>

#include "sound_server.h"

namespace test_pulse {

// A sound server that stops answering, as in a desktop session that hangs: every process that
// serves a socket in the server's directory is stopped with SIGSTOP for the life of this
// object, and continued when it goes.
class FrozenServer {
 public:
  // Returns once each of them is stopped. Throws std::runtime_error when no process of the
  // server is found, or one does not stop.
  explicit FrozenServer(const SoundServer& server);
  ~FrozenServer();
  FrozenServer(const FrozenServer&) = delete;
  FrozenServer& operator=(const FrozenServer&) = delete;

 private:
  std::vector<pid_t> stopped_;
};

// Waits until the audio library's output thread in process `pid` has started and is held up
// on a frozen server: false when either takes more than a second.
bool output_held_up(pid_t pid);

}  // namespace test_pulse
