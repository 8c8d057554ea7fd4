#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace interface_sim {

// Bytes as readable text: printable characters as they are, others as \xNN.
std::string Printable(std::string_view bytes);

// A mask as the operator reads it, e.g. "0x05 (Kanaal 1, Kanaal 3)" or "0x00 (none)".
std::string DescribeMask(std::uint8_t mask);

}  // namespace interface_sim
