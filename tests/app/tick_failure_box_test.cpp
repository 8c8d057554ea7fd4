// The fast tick's failure box on the real window, with real timers and a real box: the
// installation goes on reacting while nobody has pressed OK.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>

#include "app/event_wiring.h"
#include "controller_fixture.h"
#include "ui/qt_message_boxes.h"

namespace vardenkol::testing {
namespace {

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

  // Runs the event loop until `done` holds; false when ten seconds went by first.
  static bool processEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
      if (elapsed.elapsed() > 10'000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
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
  ASSERT_TRUE(wired.Initialised);
  wired.ExtHW = true;  // as after the handshake
  frm.show();
  frm.Timer1.start();

  ASSERT_TRUE(processEventsUntil([&] { return wired.SeqChannel == 1; }));
  audio.failNextIsActive = true;
  ASSERT_TRUE(processEventsUntil([&] { return openBox() != nullptr; }));
  const QPointer<QMessageBox> box = openBox();
  EXPECT_EQ(box->text(), "De geluidskaart reageert niet.");
  EXPECT_EQ(box->windowTitle(), "Vardenkol Audio Control");

  const int ticksAtFailure = ticks;
  const int channelAtFailure = wired.SeqChannel;
  EXPECT_TRUE(processEventsUntil([&] { return ticks >= ticksAtFailure + 5; }))
      << "the fast tick stopped";
  EXPECT_TRUE(processEventsUntil([&] { return wired.SeqChannel > channelAtFailure; }))
      << "the test run stopped at channel " << channelAtFailure;
  port.incoming = "X\x40";
  EXPECT_TRUE(processEventsUntil([&] {
    return audio.playing(wired.Chan[6]) && frm.sensorColour(6) == kMagenta;
  })) << "a frame did not start its channel";
  EXPECT_LT(wired.SeqChannel, 6) << "the frame started channel 7, not the test run";
  ASSERT_EQ(openBox(), box) << "one box, still open";

  box->button(QMessageBox::Ok)->click();
  audio.failNextIsActive = true;
  EXPECT_TRUE(processEventsUntil([&] { return openBox() != nullptr; }))
      << "after OK a new failure shows a box again";
  openBox()->button(QMessageBox::Ok)->click();
}

}  // namespace
}  // namespace vardenkol::testing
