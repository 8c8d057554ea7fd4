// The fast tick's failure box on the real window, with real timers and a real box: the
// installation goes on reacting while nobody has pressed OK.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include "controller_fixture.h"
#include "ui/linux/frm_speakers.h"
#include "ui/linux/qt_message_boxes.h"
#include "ui/program_start.h"

namespace vardenkol::testing {
namespace {

// Far above what a loaded machine needs, far below the rescue's 20 seconds.
constexpr int kPatienceMs = 10'000;

class TickFailureBox : public ControllerTest {
 protected:
  TickFailureBox() {
    ConnectEvents(frm, wired);
    // Playing time passes with the ticks: each sound lasts a few of them.
    QObject::connect(&frm.Timer1, &QTimer::timeout, [this] {
      ++ticks;
      audio.advance();
    });
    // A box that blocks the tick would leave the test waiting inside it for ever.
    rescue.setSingleShot(true);
    rescue.callOnTimeout([this] {
      if (QMessageBox* box = openBox()) {
        ADD_FAILURE() << "the box held up the test";
        box->button(QMessageBox::Ok)->click();
      }
    });
    rescue.start(std::chrono::seconds(20));
  }

  QMessageBox* openBox() const {
    for (auto* box : frm.findChildren<QMessageBox*>()) {
      if (box->isVisible()) return box;
    }
    return nullptr;
  }

  void storeASoundForEveryChannel() {
    settings.fields.emplace();
    for (int channel = 0; channel < kChannelCount; ++channel) {
      settings.fields->push_back(makeSound("kanaal" + std::to_string(channel + 1) + ".wav"));
    }
  }

  FrmSpeakers frm;
  QtMessageBoxes qtBoxes{&frm};
  Controller wired{directory.string(),
                   Platform{frm, qtBoxes, dialog, port, audio, settings, events, exit}};
  QTimer rescue;
  int ticks = 0;
};

TEST_F(TickFailureBox, TicksTestRunAndFramesGoOnWhileItIsOpen) {
  storeASoundForEveryChannel();
  wired.Form_Load();
  ASSERT_TRUE(wired.initialised());
  port.incoming = "Yes";
  wired.Timer2_Timer();
  ASSERT_TRUE(wired.link().ExtHW());
  frm.show();
  frm.Timer1.start();

  ASSERT_TRUE(QTest::qWaitFor([&] { return wired.testRun().SeqChannel() == 1; }, kPatienceMs));
  audio.failNextIsActive = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return openBox() != nullptr; }, kPatienceMs));
  const QPointer<QMessageBox> box = openBox();
  EXPECT_EQ(box->text(), "De geluidskaart reageert niet.");
  EXPECT_EQ(box->windowTitle(), "Vardenkol Audio Control");

  const int ticksAtFailure = ticks;
  const int channelAtFailure = wired.testRun().SeqChannel();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= ticksAtFailure + 5; }, kPatienceMs))
      << "the fast tick stopped";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return wired.testRun().SeqChannel() > channelAtFailure; }, kPatienceMs))
      << "the test run stopped at channel " << channelAtFailure;
  port.incoming = "X\x40";
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return audio.playing(wired.channels().Chan(6)) && frm.sensorColour(6) == kMagenta; },
      kPatienceMs))
      << "a frame did not start its channel";
  EXPECT_LT(wired.testRun().SeqChannel(), 6) << "the frame started channel 7, not the test run";
  ASSERT_EQ(openBox(), box) << "one box, still open";

  box->button(QMessageBox::Ok)->click();
  audio.failNextIsActive = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return openBox() != nullptr; }, kPatienceMs))
      << "after OK a new failure shows a box again";
  openBox()->button(QMessageBox::Ok)->click();
}

}  // namespace
}  // namespace vardenkol::testing
