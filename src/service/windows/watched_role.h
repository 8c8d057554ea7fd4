#pragma once

#include <optional>
#include <string>

namespace vardenkol {

// The program's side of its watcher. The watcher starts the executable again with
// kWatchedArgument and the value of an event it lets the program inherit; the program sets
// that event just before its own end (the window closed, the session's end, a fatal
// start-up box answered), so that only an end without it counts as a crash.
class WatchedRole {
 public:
  static constexpr wchar_t kWatchedArgument[] = L"--watched";

  // Nothing when the command line is not the watcher's: this process is to be the watcher.
  static std::optional<WatchedRole> FromArguments(int argc, wchar_t** argv);

  void tellOwnEnd() const;

 private:
  explicit WatchedRole(void* ownEnd) : ownEnd_(ownEnd) {}

  void* ownEnd_;
};

// The program's command line as the watcher starts it.
std::wstring WatchedCommandLine(const std::wstring& executable, void* ownEnd);

}  // namespace vardenkol
