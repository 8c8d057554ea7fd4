/*
 * Checks the Qt window against layout::Speakers(), the table that describes its controls, and then
 * its behaviour: focus order, timers, run-time texts, sensor colours and closing. One test walks
 * the whole table in a single window and compares every control with its widget, found by object
 * name. The expected sizes, captions and periods in the other tests are written out here, so a
 * change to them in the window has to be made here too.
 */
#include "ui/linux/frm_speakers.h"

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

#include "layout/window_layout.h"
#include "ui/linux/indicator_square.h"

namespace vardenkol {
namespace {

// Gives the class name that Qt's meta-object reports for a role, namespace included. The switch
// has no default, so a compiler can warn when a new role is not handled; the empty string at the
// end matches no widget, and so such a role fails the test.
const char* QtClass(layout::Role role) {
  switch (role) {
    case layout::Role::ChannelFrame:
    case layout::Role::Frame:
      return "QGroupBox";
    case layout::Role::OpenButton:
    case layout::Role::TestButton:
    case layout::Role::TestRunButton:
    case layout::Role::SaveButton:
      return "QPushButton";
    case layout::Role::Square:
      return "vardenkol::IndicatorSquare";
    case layout::Role::Status:
    case layout::Role::Text:
      return "QLabel";
  }
  return "";
}

// Reads the visible text whichever of the three classes holds it. A square falls through to the
// empty string, so its entry in the layout must have an empty caption as well.
QString caption(const QWidget& widget) {
  if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) return frame->title();
  if (auto* button = qobject_cast<const QPushButton*>(&widget)) return button->text();
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
  return {};
}

// The window as its layout gives it, control by control.
TEST(FrmSpeakers, BuildsEveryControlOfItsLayoutInItsParentPlaceCaptionAndFont) {
  FrmSpeakers window;
  const layout::Window& speakers = layout::Speakers();
  // Counts all descendants, not just direct children, so a widget that the layout doesn't list
  // fails here; the loop below finds the ones that are missing or misplaced.
  ASSERT_EQ(window.findChildren<QWidget*>(QString(), Qt::FindChildrenRecursively).size(),
            static_cast<qsizetype>(speakers.controls.size()));
  for (const layout::Control& expected : speakers.controls) {
    // One test covers all the controls, so the trace is what tells which of them a failure belongs
    // to.
    SCOPED_TRACE(expected.name);
    const auto found = window.findChildren<QWidget*>(QString::fromStdString(expected.name));
    ASSERT_EQ(found.size(), 1);
    const QWidget& control = *found.front();
    EXPECT_STREQ(control.metaObject()->className(), QtClass(expected.role));
    // A parent is an index into the same list of controls, and kNoParent stands for the window
    // itself. at() throws on an index outside the list instead of reading past its end.
    const std::string parent = expected.parent == layout::kNoParent
                                   ? "frmSpeakers"
                                   : speakers.controls.at(expected.parent).name;
    EXPECT_EQ(control.parentWidget()->objectName().toStdString(), parent);
    // The layout keeps places in twips, so they go through its own conversion before they are
    // compared with Qt's pixels.
    const layout::Rect place = layout::Pixels(expected.twips);
    EXPECT_EQ(control.geometry(), QRect(place.left, place.top, place.width, place.height));
    EXPECT_EQ(caption(control).toStdString(), expected.caption);
    if (expected.role != layout::Role::Square) {
      EXPECT_EQ(control.font().family(), "MS Sans Serif");
      // Exact comparison of doubles, so the window must set the very point size the layout gives,
      // with no rounding to whole points.
      EXPECT_EQ(control.font().pointSizeF(), expected.font.points);
      EXPECT_EQ(control.font().bold(), expected.font.bold);
    }
  }
}

TEST(FrmSpeakers, LabelsWrapAtWordsFromTheTopLeftOverTheirFrame) {
  FrmSpeakers window;
  for (auto* label : window.findChildren<QLabel*>()) {
    SCOPED_TRACE(label->objectName().toStdString());
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
    // Expects true for Label1 and false for every other label.
    EXPECT_EQ(label->autoFillBackground(), label->objectName() == "Label1");
    EXPECT_FALSE(label->text().isEmpty());
  }
}

TEST(FrmSpeakers, IsAFixedCentredWindowWithoutMaximiseButton) {
  FrmSpeakers window;
  EXPECT_EQ(window.objectName(), "frmSpeakers");
  EXPECT_EQ(window.windowTitle(), "Vardenkol Audio Control");
  EXPECT_EQ(window.minimumSize(), QSize(512, 457));
  EXPECT_EQ(window.maximumSize(), QSize(512, 457));
  const Qt::WindowFlags flags = window.windowFlags();
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));

  // The window is shown first, because the frame around it, which frameGeometry() includes, is
  // known only then.
  window.show();
  EXPECT_EQ(window.frameGeometry().center(), window.screen()->availableGeometry().center());
}

TEST(FrmSpeakers, FocusStartsOnTheFirstOpenButtonAndTabWalksAllButtons) {
  FrmSpeakers window;
  window.show();
  window.activateWindow();
  // Key focus follows window activation, which arrives as an event, so the checks below can't
  // start before it has been handled.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_EQ(QApplication::focusWidget(), window.btnOpen(0));

  // btnOpen(0) has the focus already, so the list starts at 1 and ends with btnOpen(0), which
  // proves that the walk closes into a ring.
  std::vector<QWidget*> expected;
  for (int i = 1; i < kChannelCount; ++i) expected.push_back(window.btnOpen(i));
  for (int i = 0; i < kChannelCount; ++i) expected.push_back(window.Command1(i));
  expected.push_back(window.Opslaan());
  expected.push_back(window.test());
  expected.push_back(window.btnOpen(0));  // and round again
  for (QWidget* next : expected) {
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent returns after the widget has handled the key, so the new focus can be checked at
    // once without running the event loop.
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
    ASSERT_EQ(QApplication::focusWidget(), next)
        << "focus on " << QApplication::focusWidget()->objectName().toStdString() << ", expected "
        << next->objectName().toStdString();
  }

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
  window.setOpenCaption(3, "caf\xc3\xa9.wav");
  window.setStatus("Verbonden \xe2\x9c\x93");
  EXPECT_EQ(window.btnOpen(3)->text(), QString::fromUtf8("café.wav"));
  // The button beside it keeps its first caption, which shows that the index picks a single
  // button.
  EXPECT_EQ(window.btnOpen(2)->text(), "Open nieuw geluid...");
  EXPECT_EQ(window.findChild<QLabel*>("Status")->text(), QString::fromUtf8("Verbonden ✓"));
}

TEST(FrmSpeakers, SensorsStartRedAndEachKeepsItsOwnColour) {
  FrmSpeakers window;
  for (int i = 0; i < kChannelCount; ++i) EXPECT_EQ(window.sensorColour(i), kRed);
  // Two neighbours get different colours and a third is left alone, so a setter that used the
  // wrong index or shared one colour would fail.
  window.setSensorColour(5, kCyan);
  window.setSensorColour(6, kGreen);
  EXPECT_EQ(window.sensorColour(5), kCyan);
  EXPECT_EQ(window.sensorColour(6), kGreen);
  EXPECT_EQ(window.sensorColour(4), kRed);
  EXPECT_EQ(window.findChild<IndicatorSquare*>("Sensor(5)")->fillColour(), kCyan);
}

TEST(FrmSpeakers, ClosingAnnouncesTheUnloadAndGoesAhead) {
  FrmSpeakers window;
  int announced = 0;
  QObject::connect(&window, &FrmSpeakers::unloading, [&announced] { ++announced; });
  window.show();
  EXPECT_TRUE(window.close());
  // Exactly one: a second signal for the same close would fail as surely as none.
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

// First measures the texts the window starts with, then puts each run-time message into Status,
// since those are longer or wrap differently.
TEST(FrmSpeakers, EveryTextFitsItsControl) {
  FrmSpeakers window;
  for (auto* label : window.findChildren<QLabel*>()) {
    EXPECT_LE(label->heightForWidth(label->width()), label->height())
        << label->objectName().toStdString();
  }
  auto* status = window.findChild<QLabel*>("Status");
  for (const char* text : kRunTimeStatusTexts) {
    window.setStatus(text);
    EXPECT_LE(status->heightForWidth(status->width()), status->height()) << text;
  }
  constexpr int kButtonPadding = 4;  // each side, inside the bevel
  for (auto* button : window.findChildren<QPushButton*>()) {
    // The padding comes off both sides, so a text may be at most 8 pixels narrower than its
    // button.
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
  // The font asked for may not be installed, so this looks at the one Qt resolved it to and
  // accepts either of the two.
  const QString face = QFontInfo(window.btnOpen(0)->font()).family();
  EXPECT_TRUE(face == "MS Sans Serif" || face == "Liberation Sans") << face.toStdString();
}

}  // namespace
}  // namespace vardenkol
