/*
 * Only picks the program, PulseAudio and the server's environment; WineSession does the rest.
 */
#include "windows_player.h"

namespace test_windows {

WindowsPlayer::WindowsPlayer(const test_pulse::SoundServer& server)
    : WineSession(VARDENKOL_WINDOWS_PLAYER, {"--audio", "pulse"}, server.environment()) {}

}  // namespace test_windows
