#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "core/journal.h"

namespace vardenkol {

// One line as it goes out: "<4>text" to journald, else the local time and the text.
std::string FormatLine(Priority priority, const std::string& text, bool toJournald,
                       std::chrono::system_clock::time_point at);

// The warning that follows a line after which `count` lines were lost, the journal's queue
// being full.
std::string DroppedLines(std::size_t count);

}  // namespace vardenkol
