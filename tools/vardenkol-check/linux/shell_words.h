#pragma once

#include <string>

namespace vardenkol::check {

// `text` as one word of a shell command line.
std::string ShellWord(const std::string& text);
// `command` run as root: through sudo where there is one, else through su.
std::string AsRoot(const std::string& command);
// A command that writes `line` as the whole of the root-owned file `path`.
std::string WriteAsRoot(const std::string& line, const std::string& path);

}  // namespace vardenkol::check
