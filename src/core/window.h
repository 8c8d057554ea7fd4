#pragma once

#include <optional>
#include <string>

#include "core/colour.h"

namespace vardenkol {

inline constexpr const char* kApplicationTitle = "Vardenkol Audio Control";

// The window frmSpeakers as the controller sees it: the three things that change at
// run time, and the native handle the audio library is given.
class Window {
 public:
  virtual ~Window() = default;

  virtual void setOpenCaption(int channel, const std::string& caption) = 0;
  virtual Colour sensorColour(int channel) const = 0;
  virtual void setSensorColour(int channel, Colour colour) = 0;
  virtual void setStatus(const std::string& text) = 0;
  virtual void* nativeHandle() = 0;
};

enum class BoxIcon { None, Error, Exclamation };

// Modal boxes with one OK button. Window events (the ticks) go on while one is open.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // Returns when the operator has pressed OK. Without a caption the box carries
  // the application's title.
  virtual void show(const std::string& text, const std::optional<std::string>& caption,
                    BoxIcon icon) = 0;
};

}  // namespace vardenkol
