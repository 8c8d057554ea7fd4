#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/colour.h"

namespace vardenkol {

inline constexpr const char* kApplicationTitle = "Vardenkol Audio Control";

// The window frmSpeakers as the controller sees it: the three things that change at
// run time, and the native handle the audio library is given. The squares' colours are
// the controller's to know; the window only shows them.
class Window {
 public:
  virtual ~Window() = default;

  virtual void setOpenCaption(int channel, const std::string& caption) = 0;
  virtual void setSensorColour(int channel, Colour colour) = 0;
  virtual void setStatus(const std::string& text) = 0;
  virtual void* nativeHandle() = 0;
};

enum class BoxIcon { None, Error, Exclamation };

// Names one box of MessageBoxes::open for as long as the program runs.
using OpenBox = unsigned;

// Modal boxes with one OK button. Without a caption a box carries the application's title.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Returns when the operator has pressed OK. Window events go on meanwhile, but not the
  // event whose handler called it.
  virtual void show(const std::string& text, const std::optional<std::string>& caption,
                    BoxIcon icon) = 0;
  // Returns at once, so the calling handler ends and its timer fires again while the box
  // is open; `closed` runs once the box has gone, never before open() has returned.
  virtual OpenBox open(const std::string& text, const std::optional<std::string>& caption,
                       BoxIcon icon, std::function<void()> closed) = 0;
  // Takes a box of open() away as its OK would, once what it told no longer holds. A box
  // that has gone already is left alone.
  virtual void close(OpenBox box) = 0;
};

}  // namespace vardenkol
