/*
 * Checks the FrmSpeakers window from outside, through Qt's widget tree and the window's own
 * accessors. controls() builds a table of expected controls, and ControlLayout runs once for each
 * row of it; the other tests cover the window's flags, focus order, timers, texts, sensor colours
 * and closing. Widgets are looked up by object name, so a name such as "Sensor(5)" is part of what
 * is tested. Every test makes a window of its own, so no state passes from one to the next.
 */
#include "ui/frm_speakers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <vector>

#include "ui/indicator_square.h"

namespace vardenkol {
namespace {

// Compared whole with the text of Label3, so a change to one letter or space has to be made in the
// window and here alike.
constexpr const char* kInfoText =
    "Met dit programma kunnen een achttal geluiden worden afgespeeld over een achtkanaals "
    "geluidskaart. Elk kanaal kan apart worden getriggerd met een serieel commando of via de "
    "testknop. Rechts naast de testknop wordt de status van de sensor weergegeven, rood is "
    "geactiveerd, groen is vrij. Wanneer een geluid wordt afgespeeld is dit paars of cyaan. "
    "Als er geen verbinding is met de interface blijven al deze vlakken rood. Het "
    "statusvenster rechtsboven geeft de status van de verbinding weer. Er kunnen nieuwe "
    "geluiden worden geladen door op de knop links van de testknop te klikken. Alleen mono "
    "wave files laden!!!";

// What one control must look like. The place is relative to the parent and in twips, 15 to a
// pixel. The defaults give the plain 8.25-point font, so a row names a font only where it differs.
struct Control {
  std::string name;
  std::string kind;  // Qt class name
  std::string parent;
  QRect twips;
  std::string caption;  // empty: not a fixed text
  qreal points = 8.25;
  bool bold = false;
};

constexpr const char* kWindow = "frmSpeakers";
constexpr const char* kCheckingText = "Verbinding met de externe interface controleren...";
constexpr const char* kConverterText =
    "Deze twee kanalen alleen gebruiken met de speciale 5.1 naar 7.1 omvormer kabel voor de "
    "SBLive 24-bit van Creative!";

// Builds four rows for each channel, a frame with two buttons and a square inside it, and then
// adds the controls that exist once. Object names count channels from 0 and titles from 1:
// "Frame(0)" is titled "Kanaal 1".
std::vector<Control> controls() {
  std::vector<Control> table;
  for (int i = 0; i < kChannelCount; ++i) {
    const std::string index = "(" + std::to_string(i) + ")";
    const std::string row = "Frame" + index;
    const std::string title = "Kanaal " + std::to_string(i + 1);
    // The frames start 720 twips apart but are 735 high, so each overlaps the next by 15 twips,
    // one pixel: the second runs from 720 to 1455 and the third starts at 1440.
    table.push_back({row, "QGroupBox", kWindow, {120, 720 * i, 3975, 735}, title});
    table.push_back(
        {"btnOpen" + index, "QPushButton", row, {120, 240, 1935, 375}, "Open nieuw geluid..."});
    table.push_back({"Command1" + index, "QPushButton", row, {2280, 240, 975, 375}, "Test"});
    table.push_back(
        {"Sensor" + index, "vardenkol::IndicatorSquare", row, {3480, 240, 375, 375}, ""});
  }
  // Frame3 and Label2 have an empty caption here, so their texts are not compared; the label test
  // below still demands that Label2 has some text. The bold rows spell out 8.25 only to reach the
  // last field.
  const std::vector<Control> rest = {
      {"Frame2", "QGroupBox", kWindow, {4200, 0, 3375, 735}, "Status", 8.25, true},
      {"Status", "QLabel", "Frame2", {120, 240, 3015, 495}, kCheckingText},
      {"test", "QPushButton", kWindow, {4200, 840, 1335, 375}, "Test kanalen"},
      {"Opslaan", "QPushButton", kWindow, {5640, 840, 1935, 375}, "Instellingen opslaan", 9.75},
      {"Frame4", "QGroupBox", kWindow, {4200, 1200, 3375, 3255}, "Info", 8.25, true},
      {"Label3", "QLabel", "Frame4", {120, 240, 3135, 3015}, kInfoText},
      {"Frame1", "QGroupBox", kWindow, {4200, 4440, 3375, 1335}, "Over kanaal 7 en 8", 8.25, true},
      {"Label1", "QLabel", "Frame1", {120, 240, 2775, 975}, kConverterText, 9.75},
      {"Frame3", "QGroupBox", kWindow, {120, 5760, 7455, 975}, ""},
      {"Label2", "QLabel", "Frame3", {120, 240, 7095, 615}, ""},
  };
  table.insert(table.end(), rest.begin(), rest.end());
  return table;
}

// Each Qt class keeps its visible text under another getter; a widget of none of these three kinds
// gives an empty string.
QString caption(const QWidget& widget) {
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
  if (auto* button = qobject_cast<const QPushButton*>(&widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  return {};
}

// GoogleTest makes a new fixture for each parameter, so each control is checked in a fresh window.
class ControlLayout : public testing::TestWithParam<Control> {
 protected:
  FrmSpeakers window;
};

TEST_P(ControlLayout, HasItsParentPlaceCaptionAndFont) {
  const Control& expected = GetParam();
  const auto found = window.findChildren<QWidget*>(QString::fromStdString(expected.name));
  // Asks for all matches, so that a second widget of the same name fails as well as a missing one.
  // It must be an ASSERT, because front() of an empty list is undefined.
  ASSERT_EQ(found.size(), 1);
  const QWidget& control = *found.front();

  EXPECT_EQ(control.metaObject()->className(), expected.kind);
  EXPECT_EQ(control.parentWidget()->objectName().toStdString(), expected.parent);
  const QRect& t = expected.twips;
  // The division is exact for a place on the pixel grid: btnOpen's {120, 240, 1935, 375} becomes
  // {8, 16, 129, 25}.
  EXPECT_EQ(control.geometry(), QRect(t.x() / 15, t.y() / 15, t.width() / 15, t.height() / 15));
  if (!expected.caption.empty()) {
    EXPECT_EQ(caption(control).toStdString(), expected.caption);
  }
  // The square has no text, so its font doesn't matter.
  if (expected.kind != "vardenkol::IndicatorSquare") {
    EXPECT_EQ(control.font().family(), "MS Sans Serif");
    EXPECT_EQ(control.font().pointSizeF(), expected.points);
    EXPECT_EQ(control.font().bold(), expected.bold);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlLayout, testing::ValuesIn(controls()),
                         [](const testing::TestParamInfo<Control>& info) {
                           std::string name;  // "Frame(2)" as Frame_2, apart from Frame2
                           // GoogleTest allows only letters, digits and underscores in these names
                           // and wants them unique, so the closing bracket is dropped. The cast is
                           // needed because isalnum is undefined for negative values.
                           for (char c : info.param.name) {
                             if (c == '(') name += '_';
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

TEST(FrmSpeakers, LabelsWrapAtWordsFromTheTopLeftOverTheirFrame) {
  FrmSpeakers window;
  for (auto* label : window.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // Label1 alone must fill its background; for the other labels this expects false.
    EXPECT_EQ(label->autoFillBackground(), label->objectName() == "Label1");
    EXPECT_FALSE(label->text().isEmpty());
  }
}

TEST(FrmSpeakers, IsAFixedCentredWindowWithoutMaximiseButton) {
  FrmSpeakers window;
  EXPECT_EQ(window.objectName(), "frmSpeakers");
  EXPECT_EQ(window.windowTitle(), "Vardenkol Audio Control");
  // An equal minimum and maximum are what keep the user from resizing the window.
  EXPECT_EQ(window.minimumSize(), QSize(512, 457));
  EXPECT_EQ(window.maximumSize(), QSize(512, 457));
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));

  window.show();
  EXPECT_EQ(window.frameGeometry().center(), window.screen()->availableGeometry().center());
}

TEST(FrmSpeakers, FocusStartsOnTheFirstOpenButtonAndTabWalksAllButtons) {
  FrmSpeakers window;
  window.show();
  window.activateWindow();
  // Qt reports a focus widget only while one of the program's windows is active, and activation
  // comes through the event loop. Without this wait focusWidget() could still be null.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_EQ(QApplication::focusWidget(), window.btnOpen(0));

  // The order Tab must follow from btnOpen(0): the other open buttons, all the test buttons, then
  // Opslaan before test, although the table above lists test first.
  std::vector<QWidget*> expected;
  for (int i = 1; i < kChannelCount; ++i) expected.push_back(window.btnOpen(i));
  for (int i = 0; i < kChannelCount; ++i) expected.push_back(window.Command1(i));
  expected.push_back(window.Opslaan());
  expected.push_back(window.test());
  expected.push_back(window.btnOpen(0));  // and round again
  for (QWidget* next : expected) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Each key goes to the widget that has the focus at that moment, so the walk depends on every
    // earlier step; the ASSERT below stops at the first wrong one.
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    ASSERT_EQ(QApplication::focusWidget(), next)
        << "focus on " << QApplication::focusWidget()->objectName().toStdString() << ", expected "
        << next->objectName().toStdString();
  }

  // In a dialog, Enter would press a default or auto-default button, so neither may be set on any
  // of them.
  for (auto* button : window.findChildren<QPushButton*>()) {
    EXPECT_FALSE(button->isDefault() || button->autoDefault())
        << button->objectName().toStdString();
  }
}

TEST(FrmSpeakers, TimersHaveTheirPeriodsAndWaitToBeStarted) {
  FrmSpeakers window;
  EXPECT_EQ(window.Timer1.intervalAsDuration(), std::chrono::milliseconds(50));
  EXPECT_EQ(window.Timer2.intervalAsDuration(), std::chrono::milliseconds(3000));
  EXPECT_FALSE(window.Timer1.isActive());
  EXPECT_FALSE(window.Timer2.isActive());
}

TEST(FrmSpeakers, RunTimeTextsArriveAsLocalEightBitText) {
  FrmSpeakers window;
  // The bytes are UTF-8: C3 A9 is é, and E2 9C 93 below is the tick. The test therefore counts on
  // the local eight-bit encoding being UTF-8.
  window.setOpenCaption(3, "caf\xc3\xa9.wav");
  window.setStatus("Verbonden \xe2\x9c\x93");
  EXPECT_EQ(window.btnOpen(3)->text(), QString::fromUtf8("café.wav"));
  EXPECT_EQ(window.btnOpen(2)->text(), "Open nieuw geluid...");
  EXPECT_EQ(window.findChild<QLabel*>("Status")->text(), QString::fromUtf8("Verbonden ✓"));
}

TEST(FrmSpeakers, SensorsStartRedAndEachKeepsItsOwnColour) {
  FrmSpeakers window;
  for (int i = 0; i < kChannelCount; ++i) EXPECT_EQ(window.sensorColour(i), kRed);
  window.setSensorColour(5, kCyan);
  window.setSensorColour(6, kGreen);
  EXPECT_EQ(window.sensorColour(5), kCyan);
  EXPECT_EQ(window.sensorColour(6), kGreen);
  EXPECT_EQ(window.sensorColour(4), kRed);
  // Asks the square itself too, so that the accessor can't merely remember a colour the widget
  // never got.
  EXPECT_EQ(window.findChild<IndicatorSquare*>("Sensor(5)")->fillColour(), kCyan);
}

TEST(FrmSpeakers, ClosingAnnouncesTheUnloadAndGoesAhead) {
  FrmSpeakers window;
  int announced = 0;
  QObject::connect(&window, &FrmSpeakers::unloading, [&announced] { ++announced; });
  window.show();
  // close() returns true only when the close event was accepted, so a handler that refuses it
  // fails here.
  EXPECT_TRUE(window.close());
  EXPECT_EQ(announced, 1);
  EXPECT_FALSE(window.isVisible());
}

// The texts the link writes into the status label while the program runs.
constexpr const char* kRunTimeStatusTexts[] = {
    "Verbinding met de externe interface controleren... (COM1)",
    "Geen externe interface gevonden... Controleer kabel en voeding! (COM1)",
    "Externe interface gevonden! Programma klaar voor gebruik.",
    "Geen COMpoort gevonden of al in gebruik. (COM1)",
};

TEST(FrmSpeakers, EveryTextFitsItsControl) {
  FrmSpeakers window;
  for (auto* label : window.findChildren<QLabel*>()) {
    // heightForWidth gives the height the wrapped text needs at the label's present width, so a
    // text with one line too many fails.
    EXPECT_LE(label->heightForWidth(label->width()), label->height())
        << label->objectName().toStdString();
  }
  auto* status = window.findChild<QLabel*>("Status");
  // Status is 201 by 33 pixels, and its longer messages must wrap within that.
  for (const char* text : kRunTimeStatusTexts) {
    window.setStatus(text);
    EXPECT_LE(status->heightForWidth(status->width()), status->height()) << text;
  }
  constexpr int kButtonPadding = 4;  // each side, inside the bevel
  for (auto* button : window.findChildren<QPushButton*>()) {
    // A test button is 65 pixels wide, which leaves 57 for its text.
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()),
              button->width() - 2 * kButtonPadding)
        << button->objectName().toStdString();
  }
  for (auto* frame : window.findChildren<QGroupBox*>()) {
    EXPECT_LE(frame->fontMetrics().horizontalAdvance(frame->title()), frame->width())
        << frame->objectName().toStdString();
  }
}

TEST(FrmSpeakers, CaptionsUseTheWindowFaceOrItsNarrowStandIn) {
  FrmSpeakers window;
  // QFontInfo names the font really used for drawing, while font().family() gives back the name
  // that was asked for.
  const QString face = QFontInfo(window.btnOpen(0)->font()).family();
  EXPECT_TRUE(face == "MS Sans Serif" || face == "Liberation Sans") << face.toStdString();
}

}  // namespace
}  // namespace vardenkol
