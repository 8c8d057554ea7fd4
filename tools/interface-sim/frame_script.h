#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <vector>

namespace interface_sim {

// One change of the sensors: from `at` after the box connected, the mask is `mask`.
struct ScriptStep {
  std::chrono::milliseconds at;
  std::uint8_t mask;
};

// Reads a scenario, one step a line: the time in seconds since the box connected (a decimal
// number, at least the time of the line before) and the mask, in decimal or as 0x.. in hex.
//
//   # channels 1 and 3 for two seconds, then all free
//   0.5  0x05
//   2.5  0
//
// Blank lines and text after '#' are ignored. A malformed line throws std::runtime_error
// naming its line number.
std::vector<ScriptStep> ReadFrameScript(std::istream& in);

// Far beyond any scenario a person writes, and small enough to hold.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

// Reads the scenario in `path`: a regular file of at most kMaxScriptBytes. Anything else (a
// device, a FIFO, a directory, a file too large or that cannot be opened) throws
// std::runtime_error naming the path and why, without waiting for a writer or reading on.
std::vector<ScriptStep> ReadFrameScriptFile(const std::filesystem::path& path);

}  // namespace interface_sim
