/*
 * Makes the traffic readable for the log: raw bytes through Printable(), masks through
 * DescribeMask().
 */
#include "traffic_text.h"

#include <cstdio>

namespace interface_sim {

std::string Printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    // The backslash is escaped too, so that a received one cannot be mistaken for the start of an
    // escape: it shows as \x5c.
    if (code >= 0x20 && code < 0x7f && c != '\\') {
      text += c;
    } else {
      // Room for the backslash, the x, two digits and the closing null.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      text += escaped;
    }
  }
  return text;
}

std::string DescribeMask(std::uint8_t mask) {
  char hex[5];
  std::snprintf(hex, sizeof hex, "0x%02x", mask);
  std::string channels;
  for (int channel = 0; channel < 8; ++channel) {
    if ((mask & (1u << channel)) == 0) continue;
    if (!channels.empty()) channels += ", ";
    // Bits count from 0 and channels from 1: mask 0x82 has bits 1 and 7 and gives "Kanaal 2,
    // Kanaal 8".
    channels += "Kanaal " + std::to_string(channel + 1);
  }
  return std::string(hex) + " (" + (channels.empty() ? "none" : channels) + ")";
}

}  // namespace interface_sim
