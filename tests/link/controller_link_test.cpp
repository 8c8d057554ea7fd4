// The controller's handshake and frame step on the real port class, with a pseudo-terminal
// playing the interface box as COM1.

#include <gmock/gmock.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "controller_fixture.h"
#include "link/linux/com_port.h"
#include "pty_pair.h"
#include "status_texts.h"
#include "wait_until.h"

namespace vardenkol::testing {
namespace {

using namespace std::chrono_literals;

// Runs a controller on a real ComPort whose com1 leads to the test's pseudo-terminal; the window,
// boxes, audio and other parts come from the base fixture. Tests call the timer methods
// themselves, so nothing happens between two ticks unless the test does it.
class LinkOnPty : public ControllerTest {
 protected:
  LinkOnPty() { std::filesystem::create_symlink(pty.slavePath(), directory / "com1"); }

  // Bytes the program sent, collected until they stop coming.
  std::string sent() { return pty.read(1024, 100ms); }

  // Fast ticks until `done` holds; false when a generous deadline passes first.
  bool tickUntil(const std::function<bool()>& done) {
    // The condition is checked before each tick, so one that already holds costs no tick, and the
    // tick that fulfils it is the last.
    return test_support::WaitUntil(
        [&] {
          if (done()) return true;
          real.Timer1_Timer();
          return false;
        },
        5s);
  }

  void connect() {
    ASSERT_TRUE(startReal());
    // The answer waits before the attempt starts, so a single Timer2 tick asks "Ok?", finds "Yes"
    // and confirms with "Ok!". Reading both here also leaves the master empty for later checks.
    pty.write("Yes");
    real.Timer2_Timer();
    ASSERT_EQ(window.status, kFound);
    ASSERT_EQ(sent(), "Ok?Ok!");
  }

  // A sound on every channel once the test run after the start-up is over, each played
  // once as it is chosen and ended before the test goes on.
  void chooseSounds() {
    for (int tick = 0; tick < kChannelCount; ++tick) real.Timer1_Timer();
    ASSERT_TRUE(real.testRun().Running());
    for (int channel = 0; channel < kChannelCount; ++channel) {
      dialog.choices = {makeSound("tone" + std::to_string(channel) + ".wav")};
      real.btnOpen_Click(channel);
    }
    for (int tick = 0; tick < 3; ++tick) audio.advance();
    // Forgets the starts made while choosing, so tests can count from zero.
    audio.started.clear();
  }

  // Turns the exception that stands for the program's end into false, so a caller can assert on
  // it.
  bool startReal() {
    try {
      real.Form_Load();
      return true;
    } catch (const ProgramEnded&) {
      return false;
    }
  }

  PtyPair pty;
  // Declared before the controller that is given it, so the port is built first and outlives it.
  ComPort comPort{directory.string()};
  Controller real{directory.string(),
                  Platform{window, boxes, dialog, comPort, audio, settings, events, exit, journal}};
};

// "Yes" appears only when both writes are joined, so the received text has to survive a failed
// attempt. Two attempts send two questions, and the second is followed by the confirmation:
// "Ok?Ok?Ok!".
TEST_F(LinkOnPty, AnswerSplitOverTwoAttemptsWithTextAroundIt) {
  ASSERT_TRUE(startReal());
  pty.write("boot 1.0\r\nYe");  // before the first attempt

  real.Timer2_Timer();
  EXPECT_EQ(window.status, kNoAnswer);
  pty.write("s, sensors 8");
  real.Timer2_Timer();

  EXPECT_EQ(window.status, kFound);
  EXPECT_EQ(sent(), "Ok?Ok?Ok!");
  EXPECT_EQ(real.link().RxBuffer(), "boot 1.0\r\nYes, sensors 8");
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  real.Timer2_Timer();
  EXPECT_EQ(sent(), "") << "no question after the answer";
}

// Neither "yes" nor "YES" contains the exact "Yes", so the match has to be case-sensitive.
TEST_F(LinkOnPty, LowerCaseAnswerIsRefused) {
  ASSERT_TRUE(startReal());
  pty.write("yes YES");
  real.Timer2_Timer();
  EXPECT_EQ(window.status, kNoAnswer);
  EXPECT_FALSE(real.link().ExtHW());
}

TEST_F(LinkOnPty, FramesStartTheirChannels) {
  connect();
  chooseSounds();

  // Each write has reached the port when it returns, so one tick takes it in.
  pty.write("X");
  real.Timer1_Timer();
  EXPECT_EQ(real.link().RxBuffer(), "X");
  // The mask 0x05 is binary 101, bits 0 and 2, so channels 0 and 2 start, the higher one first.
  // Sending it a tick after the "X" shows that half a frame is kept until the rest comes.
  pty.write(std::string("\x05", 1));
  real.Timer1_Timer();

  ASSERT_EQ(audio.started.size(), 2u);
  EXPECT_EQ(audio.started[0], real.channels().Chan(2));
  EXPECT_EQ(audio.started[1], real.channels().Chan(0));

  // The length is given because the zero mask would otherwise end the literal after the first "X".
  // The first frame starts nothing, and were the second not lost, its mask 0xFF would add to the
  // two starts counted so far.
  pty.write(std::string("X\0X\xFF", 4));  // two frames in one tick: the second is lost
  real.Timer1_Timer();
  real.Timer1_Timer();  // the indicators are painted before the frame is read
  EXPECT_EQ(audio.started.size(), 2u);
  EXPECT_EQ(window.sensors[0], kCyan) << "painted green by the mask, then cyan while it plays";
  EXPECT_EQ(window.sensors[1], kGreen);
}

TEST_F(LinkOnPty, PortMissingOrInUseAtStartIsLinkedOnceItIsFree) {
  for (const bool inUse : {false, true}) {
    SCOPED_TRACE(inUse ? "in use" : "missing");
    std::filesystem::remove(directory / "com1");
    ComPort other{directory.string()};
    if (inUse) {
      std::filesystem::create_symlink(pty.slavePath(), directory / "com1");
      other.setPortOpen(true);
    } else {
      std::filesystem::create_symlink(directory / "no-such-port", directory / "com1");
    }
    ComPort port{directory.string()};
    journal.lines.clear();
    Controller controller{directory.string(), Platform{window, boxes, dialog, port, audio, settings,
                                                       events, exit, journal}};

    controller.Form_Load();
    // Further ticks give the controller the chance to repeat itself, yet the journal must hold one
    // refusal and no box may appear.
    controller.Timer2_Timer();
    controller.Timer2_Timer();

    EXPECT_EQ(window.status, kPortFailed);
    for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
    EXPECT_FALSE(controller.link().ComOpen());
    EXPECT_EQ(pty.read(16, 50ms), "") << "no handshake";
    EXPECT_TRUE(boxes.shown.empty());
    const auto refused = journal.startingWith("COM1 refused");
    ASSERT_EQ(refused.size(), 1u) << "why, once";
    // The holder is this process, whose own lock counts as none.
    EXPECT_THAT(refused[0].text, ::testing::HasSubstr(inUse ? "al in gebruik" : "(missing: "));

    if (inUse) {
      other.setPortOpen(false);
    } else {
      std::filesystem::remove(directory / "com1");
      std::filesystem::create_symlink(pty.slavePath(), directory / "com1");
    }
    // The port opens in this tick, so the box answers during its wait, once it has the question.
    std::string heard;
    bool asked = false;
    events.onEvents = [&] {
      // Sets the flag on the first call and returns on later ones, so the question is read and
      // answered once, however often events are handled during the wait.
      if (std::exchange(asked, true)) return;
      heard = pty.read(3, 1s);
      pty.write("Yes");
    };
    controller.Timer2_Timer();
    // The callback refers to locals of this round, so it must be gone before they are.
    events.onEvents = nullptr;
    EXPECT_EQ(heard, "Ok?");
    EXPECT_EQ(window.status, kFound);
    EXPECT_EQ(pty.read(3, 1s), "Ok!");
  }
}

double processorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(LinkOnPty, PeerGoneAfterTheHandshakeIsReportedOnceThenTheLinkIsFailed) {
  connect();
  pty.closeMaster();

  ASSERT_TRUE(tickUntil([this] { return !boxes.shown.empty(); }));

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "De verbinding met de externe interface op COM1 is verbroken.");
  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(real.link().ComOpen());
  EXPECT_FALSE(real.link().ExtHW());
  EXPECT_FALSE(comPort.portOpen());

  const double before = processorSeconds();
  // These ticks come after the loss was reported, so a second box or a busy retry on the closed
  // port would show in the checks below.
  for (int tick = 0; tick < 100; ++tick) real.Timer1_Timer();
  real.Timer2_Timer();
  EXPECT_LT(processorSeconds() - before, 0.15) << "the dead port costs no processor time";
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(LinkOnPty, AnAdapterUnpluggedAndPluggedBackIsLinkedAgainByItself) {
  connect();
  chooseSounds();
  // com1 links to the adapter's stable name, which goes and comes back with it.
  const auto adapter = directory / "usb-adapter";
  std::filesystem::remove(directory / "com1");
  std::filesystem::create_symlink(adapter, directory / "com1");
  std::filesystem::create_symlink(pty.slavePath(), adapter);
  pty.closeMaster();
  ASSERT_TRUE(tickUntil([this] { return !boxes.shown.empty(); }));
  std::filesystem::remove(adapter);
  boxes.pressOk();
  real.Timer2_Timer();
  // With com1 itself gone, the path lookup would give /dev/ttyS0; the link must stay failed all
  // the same.
  std::filesystem::remove(directory / "com1");
  real.Timer2_Timer();
  EXPECT_FALSE(real.link().ComOpen()) << "nor is the machine's own port taken in its place";
  EXPECT_EQ(window.status, kPortFailed);
  std::filesystem::create_symlink(adapter, directory / "com1");

  // The first pair's master is closed, so a new pair plays the returned adapter under the same
  // name.
  PtyPair back;
  std::filesystem::create_symlink(back.slavePath(), adapter);
  // Leaves only the states of the return to compare: one attempt without an answer, then one that
  // finds the interface.
  window.statusHistory.clear();
  real.Timer2_Timer();
  // Reading the first question before answering leaves "Ok?Ok!" from the second attempt for the
  // later read.
  EXPECT_EQ(back.read(3, 1s), "Ok?");
  back.write("Yes");
  real.Timer2_Timer();

  EXPECT_THAT(window.statusHistory,
              ::testing::ElementsAre(kChecking, kNoAnswer, kChecking, kFound));
  EXPECT_EQ(back.read(6, 1s), "Ok?Ok!");
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  EXPECT_EQ(journal.startingWith("line back").size(), 1u);
  EXPECT_THAT(journal.status, ::testing::StartsWith("link: interface found;"));

  // The mask 0x08 has only bit 3 set, so exactly one sound, that of channel 3, starts.
  back.write("X\x08");
  real.Timer1_Timer();
  ASSERT_EQ(audio.started.size(), 1u);
  EXPECT_EQ(audio.started[0], real.channels().Chan(3)) << "a sensor after the return plays";
  EXPECT_EQ(boxes.shown.size(), 1u) << "one box for the loss, none for the return";
  real.Timer2_Timer();
  EXPECT_EQ(back.read(16, 50ms), "") << "no question on a line that stays";
}

TEST_F(LinkOnPty, PeerGoneWhileAnAttemptWaits) {
  ASSERT_TRUE(startReal());
  // Hangs up when events are handled during the attempt's wait, before any answer has come. Such a
  // loss only sets the failed status, whereas one after the handshake also shows a box.
  events.onEvents = [this] { pty.closeMaster(); };

  real.Timer2_Timer();

  EXPECT_EQ(window.status, kPortFailed);
  EXPECT_FALSE(real.link().ComOpen());
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
}  // namespace vardenkol::testing
