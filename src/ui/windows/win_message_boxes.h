#pragma once

#include "core/window.h"

namespace vardenkol {

class WinSpeakersWindow;

// Message boxes as Windows's own, owned by the window once it is shown. Both kinds are
// modal; while one waits for OK its message loop keeps the window's timers ticking.
class WinMessageBoxes : public MessageBoxes {
 public:
  explicit WinMessageBoxes(WinSpeakersWindow& window) : window_(window) {}

  void show(const std::string& text, const std::optional<std::string>& caption,
            BoxIcon icon) override;
  // The box runs from the message loop, after the calling handler has returned.
  void open(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
            std::function<void()> closed) override;

 private:
  WinSpeakersWindow& window_;
};

}  // namespace vardenkol
