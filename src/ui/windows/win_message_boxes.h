#pragma once

#include <windows.h>

#include <map>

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
  OpenBox open(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
               std::function<void()> closed) override;
  void close(OpenBox box) override;

 private:
  // Shows the box, noting its window in `shown` while it is up.
  void showNoting(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon,
                  HWND& shown);

  struct Waiting {
    bool closed = false;   // taken away before it came up
    HWND shown = nullptr;  // while it is up
  };

  WinSpeakersWindow& window_;
  std::map<OpenBox, Waiting> open_;
  OpenBox next_ = 1;
};

}  // namespace vardenkol
