/*
 * Clicks in a program's window over the remote framebuffer protocol. A test takes a port from
 * freePort(), starts the program with platformFor() of that port, and then constructs
 * RemoteScreen, which retries the connection and goes through the handshake in its fixed order.
 * After that the client only writes pointer events: it asks for no picture and reads nothing more.
 */
#include "remote_screen.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

#include "wait_until.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// TCP may deliver a message in pieces, so this reads on until size bytes are in. A size of 0
// returns at once, which covers an empty screen name.
void readExactly(int fd, void* into, std::size_t size) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got <= 0) throw std::runtime_error("the remote screen closed the connection");
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
}

// A short write counts as a failure and is not continued; the messages sent here are at most 12
// bytes long.
void writeAll(int fd, const void* from, std::size_t size) {
  if (::write(fd, from, size) != static_cast<ssize_t>(size))
    throw std::runtime_error("cannot write to the remote screen");
}

std::uint32_t bigEndian32(const unsigned char* bytes) {
  // Widened before the shift: a byte of 0x80 or more, promoted to int, would reach the sign bit.
  // The bytes 0, 0, 1, 2 give 258.
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

}  // namespace

int RemoteScreen::freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port 0 lets the kernel choose, and getsockname reads the choice back. The port is held only
  // until the close, so another process could take it before the program does.
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("no free port: " + std::string(std::strerror(errno)));
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

std::string RemoteScreen::platformFor(int port) {
  return "vnc:size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
         ":port=" + std::to_string(port);
}

RemoteScreen::RemoteScreen(int port, std::chrono::seconds patience) {
  const sockaddr_in address = loopback(port);
  const bool connected = test_support::WaitUntil(
      [&] {
        // Each attempt gets a new socket, because the state of one whose connect failed is
        // unspecified.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
          return true;
        }
        ::close(fd_);
        fd_ = -1;
        return false;
      },
      patience, 50ms);
  if (!connected) throw std::runtime_error("the program served no screen");
  // Version 3.3: the server names the security type, and Qt's asks for none.
  char version[12];
  readExactly(fd_, version, sizeof version);
  writeAll(fd_, "RFB 003.003\n", 12);
  unsigned char security[4];
  readExactly(fd_, security, sizeof security);
  // Type 1 means no authentication. In version 3.3 no result message follows it, so the client
  // goes straight on to its shared flag.
  if (bigEndian32(security) != 1) throw std::runtime_error("the remote screen wants a password");
  const char shared = 1;
  writeAll(fd_, &shared, 1);
  // Size, pixel format and the length of the name that follows.
  unsigned char init[24];
  readExactly(fd_, init, sizeof init);
  // Width and height take 2 bytes each and the pixel format 16, which puts the length of the name
  // at offset 20.
  std::vector<char> name(bigEndian32(init + 20));
  readExactly(fd_, name.data(), name.size());
}

RemoteScreen::~RemoteScreen() {
  if (fd_ >= 0) ::close(fd_);
}

void RemoteScreen::click(int x, int y) {
  // Moves there with no button down first, so that the press comes at a point the pointer has
  // already reached.
  pointer(0, x, y);
  pointer(1, x, y);
  pointer(0, x, y);
}

void RemoteScreen::pointer(std::uint8_t buttons, int x, int y) {
  // Message type 5 is a pointer event, with bit 0 of buttons as the left button. Coordinates go
  // high byte first: x = 700 is sent as 2, 188. Only 16 bits of each are kept.
  const unsigned char event[6] = {5,
                                  buttons,
                                  static_cast<unsigned char>(x >> 8),
                                  static_cast<unsigned char>(x),
                                  static_cast<unsigned char>(y >> 8),
                                  static_cast<unsigned char>(y)};
  writeAll(fd_, event, sizeof event);
}

}  // namespace e2e
