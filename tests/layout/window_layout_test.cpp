/*
 * Checks the table that describes the Speakers window, without opening a window: its size in
 * pixels, the nesting and spacing of its controls, and the completeness of the channel controls
 * and tab order. Places are in twips and relative to the parent, so two controls are compared with
 * each other only when they share one.
 */
#include "layout/window_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/channel_count.h"

namespace vardenkol::layout {
namespace {

// Compares with the width and height of outer and leaves out its left and top, because inner is
// measured from outer's own corner. Touching an edge counts as inside.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= 0 && inner.top >= 0 && inner.left + inner.width <= outer.width &&
         inner.top + inner.height <= outer.height;
}

// How far two places reach into each other, in twips: 0 where they are apart.
int Overlap(const Rect& a, const Rect& b) {
  // Negative or zero where there is a gap or a mere touch. The smaller of the two extents is the
  // result, so a long shared edge counts by its depth: 300 across and 15 down gives 15.
  const int across = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
  const int down = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
  return across > 0 && down > 0 ? std::min(across, down) : 0;
}

TEST(SpeakersLayout, IsTheFixedWindowOfFiveHundredTwelveByFourHundredFiftySevenPixels) {
  const Rect size = Pixels(Speakers().twips);
  EXPECT_EQ(size.width, 512);
  EXPECT_EQ(size.height, 457);
}

bool IsFrame(const Control& control) {
  return control.role == Role::ChannelFrame || control.role == Role::Frame;
}

// A control outside its frame would be clipped, one over another hidden, in both windows.
// A frame's edge line may be shared, one pixel deep.
TEST(SpeakersLayout, EveryControlLiesInItsParentAndClearOfItsSiblings) {
  const Window& window = Speakers();
  for (std::size_t i = 0; i < window.controls.size(); ++i) {
    const Control& control = window.controls[i];
    SCOPED_TRACE(control.name);
    // Parents that come earlier rule out cycles and make the lookup below refer to an entry
    // already checked.
    ASSERT_LT(control.parent, static_cast<int>(i)) << "a parent comes first";
    const Rect& parent =
        control.parent == kNoParent ? window.twips : window.controls.at(control.parent).twips;
    EXPECT_TRUE(Inside(control.twips, parent));
    // Looks back at earlier controls, so a pair is compared once.
    for (std::size_t j = 0; j < i; ++j) {
      const Control& sibling = window.controls[j];
      if (sibling.parent != control.parent) continue;
      // It is enough that one of the two is a frame.
      const int allowed = IsFrame(control) || IsFrame(sibling) ? kTwipsPerPixel : 0;
      EXPECT_LE(Overlap(control.twips, sibling.twips), allowed) << "over " << sibling.name;
    }
  }
}

TEST(SpeakersLayout, EachChannelHasItsFrameButtonsAndSquareAndTheFocusReachesEveryButton) {
  const Window& window = Speakers();
  for (const Role role : {Role::ChannelFrame, Role::OpenButton, Role::TestButton, Role::Square}) {
    // A multiset keeps duplicates, so a channel with two controls of one role is noticed.
    std::multiset<int> channels;
    for (const Control& control : window.controls) {
      if (control.role == role) channels.insert(control.channel);
    }
    // Together with the count of one for each channel, this leaves no room for a control with a
    // channel number out of range.
    EXPECT_EQ(channels.size(), static_cast<std::size_t>(kChannelCount));
    for (int channel = 0; channel < kChannelCount; ++channel) {
      EXPECT_EQ(channels.count(channel), 1u) << "channel " << channel;
    }
  }
  std::vector<int> tabs;
  for (const Control& control : window.controls) {
    const bool button = control.role == Role::OpenButton || control.role == Role::TestButton ||
                        control.role == Role::TestRunButton || control.role == Role::SaveButton;
    EXPECT_EQ(control.tabIndex != kNoTabStop, button) << control.name;
    if (button) tabs.push_back(control.tabIndex);
  }
  std::sort(tabs.begin(), tabs.end());
  // The sorted indices must run from 0 without a gap or a repeat: 0, 1, 1 fails at the third
  // place.
  for (std::size_t i = 0; i < tabs.size(); ++i) EXPECT_EQ(tabs[i], static_cast<int>(i));
}

}  // namespace
}  // namespace vardenkol::layout
