/*
 * Builds the window's description as a flat list of controls, once, and hands out the same
 * constant object from then on. Builder adds each frame before its contents, because the index
 * that add() returns becomes their parent. Places are in twips within the parent, and Pixels()
 * converts them one rectangle at a time.
 */
#include "layout/window_layout.h"

#include "core/channel_count.h"
#include "core/channel_name.h"
#include "core/window.h"

namespace vardenkol::layout {

namespace {

// The pieces join into one string without a separator, so each needs its own trailing space.
constexpr const char* kInfoText =
    "Met dit programma kunnen een achttal geluiden worden afgespeeld over een achtkanaals "
    "geluidskaart. Elk kanaal kan apart worden getriggerd met een serieel commando of via de "
    "testknop. Rechts naast de testknop wordt de status van de sensor weergegeven, rood is "
    "geactiveerd, groen is vrij. Wanneer een geluid wordt afgespeeld is dit paars of cyaan. "
    "Als er geen verbinding is met de interface blijven al deze vlakken rood. Het "
    "statusvenster rechtsboven geeft de status van de verbinding weer. Er kunnen nieuwe "
    "geluiden worden geladen door op de knop links van de testknop te klikken. Alleen mono "
    "wave files laden!!!";

constexpr const char* kConverterText =
    "Deze twee kanalen alleen gebruiken met de speciale 5.1 naar 7.1 omvormer kabel voor de "
    "SBLive 24-bit van Creative!";

constexpr const char* kNoticeText =
    "De instellingen staan in settings.dat naast het programma en worden alleen bewaard met "
    "\"Instellingen opslaan\".";

constexpr Font kPlain{};
constexpr Font kCaption{kFontPoints, true};
constexpr Font kLarge{kLargeFontPoints, false};

// The focus order: every open button, then every Test button, then saving, then the test run.
constexpr int kOpenTabs = 0;
// With eight channels the open buttons take 0 to 7, the Test buttons 8 to 15, saving 16 and the
// test run 17.
constexpr int kTestTabs = kOpenTabs + kChannelCount;
constexpr int kSaveTab = kTestTabs + kChannelCount;
constexpr int kTestRunTab = kSaveTab + 1;

std::string ArrayName(const char* name, int index) {
  return std::string(name) + "(" + std::to_string(index) + ")";
}

class Builder {
 public:
  // Adds a control and returns its index, for the controls inside it.
  int add(Control control) {
    window_.controls.push_back(std::move(control));
    // An index stays right as the list grows, where a pointer into the vector could dangle after
    // the next push_back.
    return static_cast<int>(window_.controls.size()) - 1;
  }

  void addChannelRow(int channel) {
    // Rows are 720 apart but 735 high, so neighbouring frames overlap by 15 twips, one pixel.
    // Channel 2 starts at 1440 and ends at 2175, while channel 3 starts at 2160.
    const int row = add({Role::ChannelFrame, ArrayName("Frame", channel), kNoParent, channel,
                         {120, 720 * channel, 3975, 735}, ChannelName(channel), kPlain,
                         kNoTabStop});
    add({Role::OpenButton, ArrayName("btnOpen", channel), row, channel, {120, 240, 1935, 375},
         "Open nieuw geluid...", kPlain, kOpenTabs + channel});
    add({Role::TestButton, ArrayName("Command1", channel), row, channel, {2280, 240, 975, 375},
         "Test", kPlain, kTestTabs + channel});
    add({Role::Square, ArrayName("Sensor", channel), row, channel, {3480, 240, 375, 375}, "",
         kPlain, kNoTabStop});
  }

  void addRightColumn() {
    const int status = add({Role::Frame, "Frame2", kNoParent, kNoChannel, {4200, 0, 3375, 735},
                            "Status", kCaption, kNoTabStop});
    add({Role::Status, "Status", status, kNoChannel, {120, 240, 3015, 495},
         "Verbinding met de externe interface controleren...", kPlain, kNoTabStop});
    add({Role::TestRunButton, "test", kNoParent, kNoChannel, {4200, 840, 1335, 375},
         "Test kanalen", kPlain, kTestRunTab});
    // Ends at 5640 + 1935 = 7575, level with the right edge of the frames, 4200 + 3375.
    add({Role::SaveButton, "Opslaan", kNoParent, kNoChannel, {5640, 840, 1935, 375},
         "Instellingen opslaan", kLarge, kSaveTab});
    const int info = add({Role::Frame, "Frame4", kNoParent, kNoChannel, {4200, 1200, 3375, 3255},
                          "Info", kCaption, kNoTabStop});
    add({Role::Text, "Label3", info, kNoChannel, {120, 240, 3135, 3015}, kInfoText, kPlain,
         kNoTabStop});
    // Ends at 4440 + 1335 = 5775, the same height as the last channel row, 5040 + 735. Moving
    // either one breaks that line.
    const int converter = add({Role::Frame, "Frame1", kNoParent, kNoChannel,
                               {4200, 4440, 3375, 1335}, "Over kanaal 7 en 8", kCaption,
                               kNoTabStop});
    // The final value sets filledBackground, which the other controls leave false.
    add({Role::Text, "Label1", converter, kNoChannel, {120, 240, 2775, 975}, kConverterText,
         kLarge, kNoTabStop, true});
  }

  void addNotice() {
    // Spans both columns, from 120 to 7575, and starts one pixel above their lower edge at 5775.
    const int notice = add({Role::Frame, "Frame3", kNoParent, kNoChannel, {120, 5760, 7455, 975},
                            "", kPlain, kNoTabStop});
    add({Role::Text, "Label2", notice, kNoChannel, {120, 240, 7095, 615}, kNoticeText, kPlain,
         kNoTabStop});
  }

  // Moves the list out, so it must be the last call on a builder.
  Window take() { return std::move(window_); }

 private:
  // This is layout::Window, which hides the abstract Window of core/window.h here. Its inner area
  // comes to 512 by 457 pixels.
  Window window_{kApplicationTitle, {0, 0, 7680, 6855}, kPlain, {}};
};

Window Build() {
  Builder builder;
  for (int channel = 0; channel < kChannelCount; ++channel) builder.addChannelRow(channel);
  builder.addRightColumn();
  builder.addNotice();
  return builder.take();
}

}  // namespace

// Integer division drops a remainder, so places should be multiples of 15 to convert exactly: 3975
// gives 265, but 3980 would give 265 too.
Rect Pixels(const Rect& twips) {
  return {twips.left / kTwipsPerPixel, twips.top / kTwipsPerPixel, twips.width / kTwipsPerPixel,
          twips.height / kTwipsPerPixel};
}

const Window& Speakers() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const Window window = Build();
  return window;
}

}  // namespace vardenkol::layout
