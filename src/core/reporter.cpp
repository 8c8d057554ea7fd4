/*
 * Frames each message box with a journal line and a status update when it opens and again when it
 * closes. The blocking box runs both steps around its call; the other leaves the closing step to
 * its callback.
 */
#include "core/reporter.h"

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
  boxClosed(text);
}

void Reporter::openBox(const std::string& text, BoxIcon icon, std::function<void()> closed) {
  boxOpened(text, icon);
  boxes_.open(text, std::nullopt, icon, [this, text, closed = std::move(closed)] {
    // Comes before `closed`, since a box opened from there would otherwise be cleared from the
    // status line.
    boxClosed(text);
    closed();
  });
}

void Reporter::Error_(const std::string& message, int errorCode) {
  showBox(message + "\r\n\r\nError Code : " + std::to_string(errorCode), "Error",
          BoxIcon::Exclamation);
}

void Reporter::boxOpened(const std::string& text, BoxIcon icon) {
  write(BoxPriority(icon), "box opened: " + OneLine(text));
  const auto now = timeOfDay();
  // Closing clears only the box entry, so this failure stays in the status line afterwards.
  status_.failed(OneLine(text), now);
  status_.boxOpened(OneLine(text), now);
  publishStatus();
}

void Reporter::boxClosed(const std::string& text) {
  write(Priority::Info, "box closed: " + OneLine(text));
  status_.boxClosed();
  publishStatus();
}

}  // namespace vardenkol
