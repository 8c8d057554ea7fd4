/*
 * Builds the command lines that the checks print as fixes. Text from outside goes through
 * ShellWord, and AsRoot and WriteAsRoot add the step to root that suits this session: none for
 * root, sudo if PATH has it, else su.
 */
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "shell_words.h"

namespace vardenkol::check {
namespace {

bool InPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // Empty PATH elements, which a shell takes as the current directory, are skipped.
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

}  // namespace

std::string ShellWord(const std::string& text) {
  const bool plain = !text.empty() && text.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789/._-+=:@,") == std::string::npos;
  if (plain) return text;
  std::string word = "'";
  // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
  // added and the word reopened: it's becomes 'it'\''s'. Empty text becomes ''.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string AsRoot(const std::string& command) {
  if (geteuid() == 0) return command;
  // sudo covers one simple command; a pipe or redirection in `command` would run as the user,
  // which is why WriteAsRoot exists.
  if (InPath("sudo")) return "sudo " + command;
  return "su -c " + ShellWord(command);
}

std::string WriteAsRoot(const std::string& line, const std::string& path) {
  const std::string echo = "echo " + ShellWord(line);
  if (geteuid() == 0) return echo + " > " + ShellWord(path);
  if (InPath("sudo")) return echo + " | sudo tee " + ShellWord(path);
  // su -c takes the whole command as one argument, so words quoted already are quoted once more
  // and the root shell performs the redirection.
  return "su -c " + ShellWord(echo + " > " + ShellWord(path));
}

}  // namespace vardenkol::check
