#pragma once

#include <array>
#include <cstdint>

namespace bass_test {

// The speaker flag of one of the program's channels, with where that speaker is found.
struct ChannelSpeaker {
  const char* name;  // the position as a sound server names it
  std::uint32_t flag;
  int slot_in_alsa_order;    // FL FR RL RR FC LFE SL SR, a device's order when it reports no map
  int slot_in_server_order;  // FL FR FC LFE RL RR SL SR, a sound server's 7.1 sink's order
};

// The program's channels 0..7, in order.
inline constexpr std::array<ChannelSpeaker, 8> channel_speakers{{
    {"front-left", 0x11000000, 0, 0},
    {"front-right", 0x21000000, 1, 1},
    {"rear-left", 0x12000000, 2, 4},
    {"rear-right", 0x22000000, 3, 5},
    {"front-center", 0x13000000, 4, 2},
    {"lfe", 0x23000000, 5, 3},
    {"side-right", 0x24000000, 7, 7},
    {"side-left", 0x14000000, 6, 6},
}};

}  // namespace bass_test
