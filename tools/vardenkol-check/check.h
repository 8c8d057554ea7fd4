#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vardenkol::check {

// One line of the installer's check: what was looked at, what was found, and, when it is
// wrong, how to put it right: in words, and as commands that work pasted as they stand (in
// a terminal on Debian, in a Command Prompt on Windows).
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

// Prints one line per check, each failed one with its fix and commands, then the verdict:
// returns the exit status, 0 only when every check passed.
int Report(const std::vector<Check>& checks);

// bass.dll in the directory is a complete library, loads, and is the version the program
// asks for; `fix` says how to put it back.
Check LibraryCheck(const std::string& programDirectory, const std::string& fix);

}  // namespace vardenkol::check
