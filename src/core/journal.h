#pragma once

#include <string>

namespace vardenkol {

// journald's priorities, as the prefix of a line on standard error gives them.
enum class Priority { Error = 3, Warning = 4, Info = 6 };

// Where the program tells what happened, one line per event, and how it is now, in one
// status line for the service manager. Both return at once: a tick never waits for them.
class Journal {
 public:
  virtual ~Journal() = default;

  virtual void write(Priority priority, const std::string& line) = 0;
  virtual void setStatus(const std::string& status) = 0;
};

// The text as one line: each run of line breaks becomes one space.
std::string OneLine(const std::string& text);

// A journal that keeps nothing, for a controller that reports to no one.
Journal& SilentJournal();

}  // namespace vardenkol
