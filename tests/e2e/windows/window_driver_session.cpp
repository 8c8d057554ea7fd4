/*
 * Turns a sound server and a COM1 box into wine-run options and an environment, then leaves
 * starting and talking to WineSession.
 */
#include "window_driver_session.h"

namespace test_windows {

namespace {

std::vector<std::string> Options(const ComOneBox& box) {
  std::vector<std::string> options = {"--audio", "pulse", "--display"};
  const std::vector<std::string> com1 = box.wineRunOptions();
  // The box's options go last, still ahead of the program, which WineSession appends.
  options.insert(options.end(), com1.begin(), com1.end());
  return options;
}

}  // namespace

WindowDriverSession::WindowDriverSession(const test_pulse::SoundServer& server,
                                         const ComOneBox& box)
    : WineSession(VARDENKOL_WINDOW_DRIVER, Options(box), server.environment()) {}

}  // namespace test_windows
