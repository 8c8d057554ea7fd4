/*
 * Puts the controller's message boxes on record: each is reported and the status published before
 * it appears and again once it is closed. ShowBox waits in between, while OpenBox returns and
 * reports the closing from its callback.
 */
#include <utility>

#include "core/controller.h"

namespace vardenkol {
namespace {

// A box without an icon counts as a warning, like an Exclamation one.
Priority BoxPriority(BoxIcon icon) {
  return icon == BoxIcon::Error ? Priority::Error : Priority::Warning;
}

}  // namespace

void Controller::Report(Priority priority, const std::string& line) {
  platform_.journal.write(priority, line);
}

void Controller::PublishStatus() {
  platform_.journal.setStatus(status_.text());
}

void Controller::ShowBox(const std::string& text, const std::optional<std::string>& caption,
                         BoxIcon icon) {
  BoxOpened(text, icon);
  platform_.boxes.show(text, caption, icon);
  BoxClosed(text);
}

void Controller::OpenBox(const std::string& text, BoxIcon icon, std::function<void()> closed) {
  BoxOpened(text, icon);
  // The text is copied but the controller is held by pointer, so it must outlive an open box.
  platform_.boxes.open(text, std::nullopt, icon, [this, text, closed = std::move(closed)] {
    BoxClosed(text);
    closed();
  });
}

void Controller::BoxOpened(const std::string& text, BoxIcon icon) {
  Report(BoxPriority(icon), "box opened: " + OneLine(text));
  const auto now = std::chrono::system_clock::now();
  status_.failed(OneLine(text), now);
  status_.boxOpened(OneLine(text), now);
  PublishStatus();
}

void Controller::BoxClosed(const std::string& text) {
  Report(Priority::Info, "box closed: " + OneLine(text));
  status_.boxClosed();
  PublishStatus();
}

}  // namespace vardenkol
