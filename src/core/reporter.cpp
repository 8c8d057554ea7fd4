/*
 * Surrounds message boxes with a journal line and a status entry, once at opening and once at
 * closing. showBox closes the record when show() returns, openBox in the callback that runs when
 * the box goes. closing_ links closeBox to that callback: a box found there was closed by the
 * program, and its reason is told.
 */
#include "core/reporter.h"

#include <memory>
#include <utility>

namespace vardenkol {
namespace {

Priority BoxPriority(BoxIcon icon) {
  return icon == BoxIcon::Error ? Priority::Error : Priority::Warning;
}

}  // namespace

void Reporter::showBox(const std::string& text, const std::optional<std::string>& caption,
                       BoxIcon icon) {
  boxOpened(text, icon);
  boxes_.show(text, caption, icon);
  boxClosed("box closed: " + OneLine(text));
}

OpenBox Reporter::openBox(const std::string& text, BoxIcon icon, std::function<void()> closed) {
  boxOpened(text, icon);
  // Known once open() returns, which is before the box can go.
  auto box = std::make_shared<OpenBox>();
  *box = boxes_.open(text, std::nullopt, icon, [this, text, box, closed = std::move(closed)] {
    const auto byProgram = closing_.find(*box);
    if (byProgram == closing_.end()) {
      boxClosed("box closed: " + OneLine(text));
    } else {
      boxClosed("box closed by the program, " + byProgram->second + ": " + OneLine(text));
      // Only now, as the line above still reads the reason from this entry.
      closing_.erase(byProgram);
    }
    closed();
  });
  return *box;
}

void Reporter::closeBox(OpenBox box, const std::string& reason) {
  // Noted before the close, so that the callback finds the reason even if it runs inside close().
  closing_[box] = reason;
  boxes_.close(box);
}

void Reporter::Error_(const std::string& message, int errorCode) {
  showBox(message + "\r\n\r\nError Code : " + std::to_string(errorCode), "Error",
          BoxIcon::Exclamation);
}

void Reporter::boxOpened(const std::string& text, BoxIcon icon) {
  write(BoxPriority(icon), "box opened: " + OneLine(text));
  const auto now = timeOfDay();
  status_.failed(OneLine(text), now);
  status_.boxOpened(OneLine(text), now);
  publishStatus();
}

void Reporter::boxClosed(const std::string& line) {
  write(Priority::Info, line);
  status_.boxClosed();
  publishStatus();
}

}  // namespace vardenkol
