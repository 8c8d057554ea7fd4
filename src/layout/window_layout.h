#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vardenkol::layout {

// The program's one window as data: every control's place, caption and font, which the Qt
// window and the Win32 window both build from, so that they cannot drift apart.

// Places are kept in twips, as the window was drawn: 15 to a pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;

struct Rect {
  int left;
  int top;
  int width;
  int height;
};

// A place in twips, in pixels at 96 dots per inch.
Rect Pixels(const Rect& twips);

// The two timers, which have no place in the window: the fast tick and the slow one.
inline constexpr std::chrono::milliseconds kTimer1Period{50};
inline constexpr std::chrono::milliseconds kTimer2Period{3000};

inline constexpr const char* kFontFamily = "MS Sans Serif";
inline constexpr double kFontPoints = 8.25;
inline constexpr double kLargeFontPoints = 9.75;

struct Font {
  double points = kFontPoints;
  bool bold = false;
};

// What a control is for, so that each front end knows which ones the controller reaches.
enum class Role {
  ChannelFrame,  // one per channel, holding the three below
  OpenButton,    // btnOpen(channel)
  TestButton,    // Command1(channel)
  Square,        // Sensor(channel)
  Frame,         // a captioned frame of fixed text
  Status,        // the connection's status text
  TestRunButton, // test
  SaveButton,    // Opslaan
  Text,          // a fixed text
};

inline constexpr int kNoParent = -1;
inline constexpr int kNoChannel = -1;
inline constexpr int kNoTabStop = -1;

struct Control {
  Role role;
  std::string name;  // as the window's designer named it: "btnOpen(3)"
  int parent;        // index of the frame it sits in, or kNoParent for the window
  int channel;       // kNoChannel where it belongs to no channel
  Rect twips;        // within the parent's area
  std::string caption;
  Font font;
  int tabIndex;                  // place in the keyboard's focus order, or kNoTabStop
  bool filledBackground = false; // painted with the window's colour over the frame's line
};

struct Window {
  std::string caption;
  Rect twips;  // its inner area; the window is fixed at this size
  Font font;
  // Parents come before the controls inside them.
  std::vector<Control> controls;
};

// The window frmSpeakers.
const Window& Speakers();

}  // namespace vardenkol::layout
