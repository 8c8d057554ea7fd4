// The real window wired to the controller, as main wires it, with the real open-file
// dialog and settings file; the sound card and the port are fakes.

#include <gmock/gmock.h>

#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "config/linux/settings_file.h"
#include "controller_fixture.h"
#include "file_bytes.h"
#include "next_modal.h"
#include "ui/linux/frm_speakers.h"
#include "ui/linux/qt_open_file_dialog.h"
#include "ui/program_start.h"

namespace vardenkol::testing {
namespace {

class WiredWindow : public ControllerTest {
 protected:
  WiredWindow() { ConnectEvents(frm, wired); }

  FrmSpeakers frm;
  // The order of the members matters: the dialog takes frm, and the controller takes frm, the
  // dialog and the settings file.
  QtOpenFileDialog fileDialog{&frm};
  SettingsFile settingsFile{(directory / "settings.dat").string()};
  Controller wired{directory.string(),
                   Platform{frm, boxes, fileDialog, port, audio, settingsFile, events, exit}};
};

TEST_F(WiredWindow, ButtonsAndTimersReachTheirEntryPoints) {
  // The file gets five blank fields and then this path, so the sound belongs to index 5, the sixth
  // channel.
  const std::string sound = makeSound("kanaal6.wav");
  std::ofstream(directory / "settings.dat", std::ios::binary)
      << "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\"" << sound << "\"\r\n";
  wired.Form_Load();
  ASSERT_TRUE(wired.initialised());

  frm.Command1(5)->click();
  EXPECT_TRUE(audio.playing(wired.channels().Chan(5)));

  frm.Timer1.start();
  // Shortened to 10 ms so that the handshake attempt comes soon within the wait.
  frm.Timer2.setInterval(10);
  frm.Timer2.start();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return wired.testRun().SeqChannel() == 5 && !port.sent.empty(); }, 10'000));
  // Checked again on its own, so that a wait that ran out tells which half was missing.
  EXPECT_EQ(wired.testRun().SeqChannel(), 5)
      << "the fast ticks run the test run up to the channel playing";
  EXPECT_EQ(port.sent.substr(0, 3), "Ok?") << "the slow tick tries the handshake";
  // From here on playing time and ticks pass only through the calls below, which makes their
  // number exact.
  frm.Timer1.stop();
  frm.Timer2.stop();

  for (int tick = 0; tick < 3; ++tick) audio.advance();
  for (int tick = 0; tick < 2; ++tick) wired.Timer1_Timer();
  ASSERT_TRUE(wired.testRun().Running());
  frm.test()->click();
  EXPECT_FALSE(wired.testRun().Running()) << "Test kanalen makes a run due";

  frm.Opslaan()->click();
  // Saving writes all eight fields: the five blanks, the sound, and two blanks that the file did
  // not have before.
  EXPECT_EQ(test_support::ReadBytes(directory / "settings.dat"),
            "\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\" \"\r\n\"" + sound + "\"\r\n\" \"\r\n\" \"\r\n");
}

TEST_F(WiredWindow, ChosenSoundPlaysAndSurvivesASaveAndARestart) {
  wired.Form_Load();
  // The comma and the space must survive the dialog, the caption and the settings file.
  const std::string sound = makeSound("golf, zee.wav");
  // Registered before the click, because the click opens the dialog and the checks after it expect
  // the choice to be made.
  onNextModal<QFileDialog>([&](QFileDialog& shown) {
    shown.selectFile(QString::fromLocal8Bit(sound.c_str()));
    // Called by name, as accept is protected in QFileDialog.
    QMetaObject::invokeMethod(&shown, "accept");
  });

  frm.btnOpen(3)->click();

  EXPECT_EQ(frm.btnOpen(3)->text(), "golf, zee.wav");
  EXPECT_TRUE(audio.playing(wired.channels().Chan(3)));
  frm.Opslaan()->click();

  // A second object on the same path, so the restart depends on what was saved to disk.
  SettingsFile reread((directory / "settings.dat").string());
  // The restarted controller drives the fixture's fake window, so the caption is read from there
  // and not from frm.
  Controller restarted(directory.string(),
                       Platform{window, boxes, dialog, port, audio, reread, events, exit});
  restarted.Form_Load();
  EXPECT_EQ(window.openCaptions[3], "golf, zee.wav");
  EXPECT_EQ(audio.pathOf(restarted.channels().Chan(3)), sound);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace vardenkol::testing
