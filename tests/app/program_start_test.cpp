// The order main starts the program in, on the real window and its timers.

#include "ui/program_start.h"

#include <gtest/gtest.h>

#include <QEvent>

#include "controller_fixture.h"
#include "ui/linux/frm_speakers.h"

namespace vardenkol::testing {
namespace {

// What stood when the window was first shown.
struct AtShow {
  // The defaults are never seen by a check: atShow stays empty until the first show fills in all
  // three values.
  bool startUpDone = false;
  bool timer1Running = false;
  bool timer2Running = false;
};

class ProgramStart : public ControllerTest {
 protected:
  // The body runs once all members are built, so frm, wired and showWatch can be joined here.
  ProgramStart() {
    ConnectEvents(frm, wired);
    frm.installEventFilter(&showWatch);
  }

  class ShowWatch : public QObject {
   public:
    explicit ShowWatch(ProgramStart& test) : test_(test) {}
    bool eventFilter(QObject*, QEvent* event) override {
      // Only the first show counts. Once atShow holds a value, a later Show event cannot replace
      // the state the tests compare.
      if (event->type() == QEvent::Show && !test_.atShow) {
        test_.atShow = AtShow{test_.wired.initialised(), test_.frm.Timer1.isActive(),
                              test_.frm.Timer2.isActive()};
      }
      // False lets the event go on to the window, which shows itself as it would without the
      // watch.
      return false;
    }

   private:
    ProgramStart& test_;
  };

  FrmSpeakers frm;
  Controller wired{directory.string(),
                   Platform{frm, boxes, dialog, port, audio, settings, events, exit}};
  std::optional<AtShow> atShow;
  // The watch only stores the reference while the fixture is still being built.
  ShowWatch showWatch{*this};
};

TEST_F(ProgramStart, StartUpThenShowThenTheTicks) {
  StartProgram(frm, wired);

  ASSERT_TRUE(atShow) << "the window was not shown";
  EXPECT_TRUE(atShow->startUpDone) << "shown before the start-up ran";
  EXPECT_FALSE(atShow->timer1Running || atShow->timer2Running) << "ticks before the show";
  EXPECT_TRUE(frm.Timer1.isActive());
  EXPECT_TRUE(frm.Timer2.isActive());
}

TEST_F(ProgramStart, FatalStartUpCheckEndsItBeforeTheShow) {
  // Set before StartProgram, as the start-up inside it does the loading.
  audio.loadFails = true;

  EXPECT_THROW(StartProgram(frm, wired), ProgramEnded);

  EXPECT_FALSE(atShow) << "the window was shown";
  EXPECT_FALSE(frm.Timer1.isActive() || frm.Timer2.isActive());
}

}  // namespace
}  // namespace vardenkol::testing
