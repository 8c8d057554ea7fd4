// Arbitrary serial input through the handshake and the frame step of the real controller.
// The input is a list of records, each one control byte and up to 31 bytes of data:
//   control >> 5  0-2: a fast tick that receives the data   3: a handshake attempt that does
//                 4: a fast tick that receives the data 1024 times   5: the same, handshake
//                 6: the port goes away                      7: sounds play on for a while
//   control & 31: the length of the data (the playing time for 7)
// Checked after every record: the receive buffer stays bounded, and a channel starts only
// in a fast tick after the handshake, for a set bit of the byte after an "X" received.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "core/controller.h"
#include "fakes.h"
#include "invariant.h"
#include "program_directory.h"

namespace {

using namespace vardenkol;
using namespace vardenkol::testing;
using fuzz::Require;

constexpr std::size_t kRxBufferLimit = 32767;

struct Session : Fakes {
  Session() {
    controller.Form_Load();
    Require(controller.initialised() && controller.link().ComOpen(), "start-up with a port");
    // The test run passes the channels while they have no sound; then each gets one, and
    // from here on only frames start channels.
    for (int tick = 0; tick < kChannelCount; ++tick) controller.Timer1_Timer();
    Require(controller.testRun().Running(), "the test run is over");
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const auto path = fuzz::ProgramDirectory() / ("sound" + std::to_string(channel) + ".wav");
      std::ofstream(path) << "RIFF";
      dialog.choices = {path.string()};
      controller.btnOpen_Click(channel);
    }
    while (!audio.started.empty() && audio.playing(audio.started.back())) audio.advance();
    events.onEvents = [this] { fastTick(); };
  }

  void fastTick() {
    controller.Timer1_Timer();
    audio.advance();
  }

  // The channels started since `before` entries of audio.started.
  unsigned startedSince(std::size_t before) {
    unsigned channels = 0;
    for (std::size_t i = before; i < audio.started.size(); ++i) {
      for (int channel = 0; channel < kChannelCount; ++channel) {
        if (controller.channels().Chan(channel) == audio.started[i]) channels |= 1u << channel;
      }
    }
    return channels;
  }

  Controller controller{fuzz::ProgramDirectory().string(), platform()};
};

// The mask the frame step may use: the byte after the first "X" of what it holds.
std::optional<unsigned> maskIn(const std::string& held) {
  const auto x = held.find('X');
  if (x == std::string::npos || x + 1 >= held.size()) return std::nullopt;
  return static_cast<unsigned char>(held[x + 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::KeepWorkingDirectory keep;
  Session session;
  auto& controller = session.controller;
  std::size_t at = 0;
  while (at < size) {
    const unsigned kind = data[at] >> 5;
    const std::size_t length = std::min<std::size_t>(data[at] & 31u, size - at - 1);
    ++at;
    std::string received(reinterpret_cast<const char*>(data + at), kind == 7 ? 0 : length);
    if (kind != 7) at += length;
    if (kind == 4 || kind == 5) {
      std::string flood;
      for (int copy = 0; copy < 1024; ++copy) flood += received;
      received = flood;
    }

    const std::size_t startedBefore = session.audio.started.size();
    const bool connected = controller.link().ExtHW();
    switch (kind) {
      case 3:
      case 5:
        session.port.incoming += received;
        controller.Timer2_Timer();
        Require(session.startedSince(startedBefore) == 0, "a channel started by the handshake");
        break;
      case 6:
        session.port.lost = true;
        break;
      case 7:
        for (std::size_t tick = 0; tick < length; ++tick) session.audio.advance();
        break;
      default: {
        session.port.incoming += received;
        std::string held = connected ? controller.link().RxBuffer() + session.port.incoming : "";
        // The bound keeps the newest text.
        if (held.size() > kRxBufferLimit) held.erase(0, held.size() - kRxBufferLimit);
        controller.Timer1_Timer();
        const unsigned started = session.startedSince(startedBefore);
        if (started != 0) {
          Require(connected, "a channel started before the handshake");
          const auto mask = maskIn(held);
          Require(mask.has_value(), "a frame decoded without an X and a mask byte");
          Require((started & ~*mask) == 0, "a channel started whose bit is clear");
        }
        if (connected && held.find('X') == std::string::npos && !session.port.lost) {
          Require(controller.link().RxBuffer() == held, "received text without an X changed");
        }
        session.audio.advance();
      }
    }
    Require(controller.link().RxBuffer().size() <= kRxBufferLimit,
            "the receive buffer outgrew its bound");
  }
  return 0;
}
