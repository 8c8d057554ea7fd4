#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vardenkol::check {

// One line of the installer's check: what was looked at, what was found, and, when it is
// wrong, how to put it right: in words, and as commands that work pasted as they stand.
struct Check {
  std::string subject;
  bool passed = false;
  std::string found;
  std::string fix;
  std::vector<std::string> commands;
};

inline Check Passed(std::string subject, std::string found) {
  return {std::move(subject), true, std::move(found), {}, {}};
}

inline Check Failed(std::string subject, std::string found, std::string fix,
                    std::vector<std::string> commands = {}) {
  return {std::move(subject), false, std::move(found), std::move(fix), std::move(commands)};
}

// The entries of `folder`; those up to where it cannot be read, and no exception.
std::vector<std::filesystem::path> FolderEntries(const std::filesystem::path& folder);

// `text` as one word of a shell command line.
std::string ShellWord(const std::string& text);
// `command` run as root: through sudo where there is one, else through su.
std::string AsRoot(const std::string& command);
// A command that writes `line` as the whole of the root-owned file `path`.
std::string WriteAsRoot(const std::string& line, const std::string& path);

}  // namespace vardenkol::check
