#pragma once

#include <filesystem>
#include <optional>

#include "box_protocol.h"

namespace interface_sim {

struct Options {
  std::filesystem::path programDirectory;
  std::optional<Clock::duration> answerDelay = Clock::duration::zero();  // none: never
  std::optional<std::filesystem::path> script;
};

inline constexpr const char* kUsage =
    "usage: interface-sim [--answer-delay <milliseconds>|never] [--script <file>]"
    " <program directory>";

// Reads the command line; a wrong one throws std::runtime_error.
Options ParseOptions(int argc, char** argv);

}  // namespace interface_sim
