#pragma once

#include <string>

namespace vardenkol {

// How the operator knows channel 0 to 7: "Kanaal 1" to "Kanaal 8".
inline std::string ChannelName(int channel) {
  return "Kanaal " + std::to_string(channel + 1);
}

}  // namespace vardenkol
