#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace e2e {

// The program's screen as Qt's vnc platform serves it on a loopback port, seen through the
// smallest client of the remote framebuffer protocol that can click: a person's mouse for a
// program that has no display.
class RemoteScreen {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  // A port on the loopback address that nothing listens on now.
  static int freePort();
  // The QT_QPA_PLATFORM value that serves a program's screen on `port`.
  static std::string platformFor(int port);

  // Connects to the screen on `port`, retrying until the program serves it; throws
  // std::runtime_error when it does not within `patience`.
  RemoteScreen(int port, std::chrono::seconds patience);
  ~RemoteScreen();
  RemoteScreen(const RemoteScreen&) = delete;
  RemoteScreen& operator=(const RemoteScreen&) = delete;

  // Presses and releases the left button at screen point (x, y).
  void click(int x, int y);

 private:
  void pointer(std::uint8_t buttons, int x, int y);

  int fd_ = -1;
};

}  // namespace e2e
