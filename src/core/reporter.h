#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/event_pump.h"
#include "core/journal.h"
#include "core/service_status.h"
#include "core/window.h"

namespace vardenkol {

// Where the controller tells what happens: the journal, the status line for the service
// manager, and the boxes, each of which the journal and the status line tell as well.
class Reporter {
 public:
  Reporter(Journal& journal, MessageBoxes& boxes, EventPump& clock)
      : journal_(journal), boxes_(boxes), clock_(clock) {}

  void write(Priority priority, const std::string& line) { journal_.write(priority, line); }
  // Changes to the status line go out with the next publishStatus().
  ServiceStatus& status() { return status_; }
  void publishStatus() { journal_.setStatus(status_.text()); }
  std::chrono::system_clock::time_point timeOfDay() { return clock_.wallClock(); }

  // A modal box: returns once the operator has pressed OK.
  void showBox(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon);
  // A box that leaves the ticks running; `closed` runs once it has gone.
  OpenBox openBox(const std::string& text, BoxIcon icon, std::function<void()> closed);
  // Takes that box away, telling why; `closed` runs as after an OK.
  void closeBox(OpenBox box, const std::string& reason);
  // The audio library's error box: the message and the library's error code.
  void Error_(const std::string& message, int errorCode);

 private:
  void boxOpened(const std::string& text, BoxIcon icon);
  void boxClosed(const std::string& line);

  Journal& journal_;
  MessageBoxes& boxes_;
  EventPump& clock_;
  ServiceStatus status_;
  // Why the program takes each of these boxes away, until it has gone.
  std::map<OpenBox, std::string> closing_;
};

}  // namespace vardenkol
