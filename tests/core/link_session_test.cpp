/*
 * Drives the controller's two timer handlers by hand against a scripted port and checks what is
 * sent, shown, journalled and played. Timer2_Timer retries a refused or lost port, asks "Ok?" and
 * waits for "Yes"; Timer1_Timer takes in received bytes and turns an "X" plus a mask byte into
 * channel starts. The Handshake and RefusedAtStart tests begin without a link, while Connected and
 * Frames begin after a completed handshake. Port state such as port.incoming and port.lost must be
 * set before the timer call that is to see it.
 */
#include <gmock/gmock.h>

#include "controller_fixture.h"
#include "status_texts.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;

class Handshake : public ControllerTest {
 protected:
  void SetUp() override {
    // One stored sound gives the start-up test run something to play while a test waits for an
    // answer.
    settings.fields = {{makeSound("tone.wav")}};
    ASSERT_TRUE(start());
    // Runs the fast tick from inside the event wait, because Timer2_Timer returns only when its
    // wait is over. Without this, channel 0 would not start during the wait.
    events.onEvents = [this] { controller.Timer1_Timer(); };
  }
};

// Two seconds over 40 waits is 50 ms a wait, so the bound of 2050 ms leaves room for less than one
// extra wait.
TEST_F(Handshake, WaitsTwoSecondsRunningTicksThenTellsNoAnswer) {
  const auto before = events.clock;
  port.incoming = "yes";

  controller.Timer2_Timer();

  EXPECT_EQ(port.sent, "Ok?");
  EXPECT_THAT(window.statusHistory, ElementsAre(kChecking, kNoAnswer));
  EXPECT_GE(events.clock - before, std::chrono::seconds(2));
  EXPECT_LT(events.clock - before, std::chrono::milliseconds(2050));
  EXPECT_EQ(events.calls, 40) << "one event wait a fast tick's worth";
  EXPECT_TRUE(playing(0)) << "the test run went on during the wait";
  EXPECT_EQ(controller.link().RxBuffer(), "yes") << "lower case is no answer, and it stays";
  EXPECT_FALSE(controller.link().ExtHW());
}

// Received text outlives a failed attempt: "noise Ye" stays in the buffer, "s and more" is
// appended, and the "Yes" across the seam is found. Each attempt sends its own "Ok?" and the
// successful one adds "Ok!". Finding the answer does not take it out of the buffer.
TEST_F(Handshake, AnswerSplitOverTwoAttemptsIsFoundAndAcknowledgedOnce) {
  port.incoming = "noise Ye";
  controller.Timer2_Timer();
  port.incoming = "s and more";
  controller.Timer2_Timer();

  EXPECT_EQ(window.status, kFound);
  EXPECT_EQ(port.sent, "Ok?Ok?Ok!");
  EXPECT_TRUE(controller.link().ComOpen());
  EXPECT_TRUE(controller.link().ExtHW());
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  EXPECT_EQ(controller.link().RxBuffer(), "noise Yes and more");

  controller.Timer2_Timer();
  EXPECT_EQ(port.sent, "Ok?Ok?Ok!") << "no question once the interface has answered";
}

// refusals needs at least one entry, as the test reads refusals[0] for start-up and
// refusals.back() for the last journal line.
struct RefusedCase {
  const char* name;
  std::vector<std::string> refusals;  // why, at start-up and at each look that fails
  std::size_t told;                   // journal lines that say why
};

class RefusedAtStart : public ControllerTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedAtStart, IsLookedForOnEachSlowTickAndOnceOpenAskedFromTheStart) {
  const RefusedCase& c = GetParam();
  port.missing = true;
  port.refusal = c.refusals[0];
  ASSERT_TRUE(start());
  // Begins at 1 because start() used refusals[0]; three entries give two slow ticks and three
  // "port.open" entries in the log.
  for (std::size_t look = 1; look < c.refusals.size(); ++look) {
    port.refusal = c.refusals[look];
    controller.Timer2_Timer();
  }
  EXPECT_EQ(port.sent, "");
  EXPECT_EQ(events.calls, 0) << "no wait for an answer without a port";
  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_THAT(log, ::testing::Contains("port.open").Times(static_cast<int>(c.refusals.size())));
  EXPECT_EQ(journal.startingWith("COM1 refused").size(), c.told);
  EXPECT_THAT(journal.startingWith("COM1 refused").back().text,
              ::testing::HasSubstr("(" + c.refusals.back() + ")"));

  // One slow tick must do the whole recovery: open the port, ask, and take the answer. The history
  // is cleared so that it holds this tick alone.
  port.missing = false;
  port.incoming = "Yes";
  window.statusHistory.clear();
  controller.Timer2_Timer();

  EXPECT_THAT(window.statusHistory, ElementsAre(kChecking, kFound));
  EXPECT_EQ(port.sent, "Ok?Ok!");
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  EXPECT_EQ(journal.startingWith("COM1 open, after it was refused").size(), 1u);
  // A port that has not been open yet is reported in the window and the journal, without a box.
  EXPECT_TRUE(boxes.shown.empty());
}

// A reason is journalled when it differs from the one told last. Missing three times gives one
// line; locked, locked, missing gives two, the second for the change at the last look.
INSTANTIATE_TEST_SUITE_P(Ports, RefusedAtStart,
                         ::testing::Values(RefusedCase{"MissingAllAlong",
                                                       {"missing: nothing at com1",
                                                        "missing: nothing at com1",
                                                        "missing: nothing at com1"},
                                                       1},
                                           RefusedCase{"TakenThenMissing",
                                                       {"locked: LCK..ttyUSB0 of alice (process 7)",
                                                        "locked: LCK..ttyUSB0 of alice (process 7)",
                                                        "missing: nothing at com1"},
                                                       2}),
                         [](const auto& info) { return info.param.name; });

// The loss comes before any answer, so it shows no box, unlike a loss after the handshake in the
// Connected tests.
TEST_F(Handshake, PortLostDuringTheWaitFailsTheLinkUntilThePortIsBack) {
  // Replaces the fast tick from SetUp: the port now disappears while Timer2_Timer is inside its
  // wait, after the first "Ok?" has gone out.
  events.onEvents = [this] {
    port.lost = true;
    port.missing = true;
  };

  controller.Timer2_Timer();

  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(controller.link().ComOpen());
  EXPECT_FALSE(controller.link().ExtHW());
  EXPECT_TRUE(boxes.shown.empty());
  const int waits = events.calls;
  controller.Timer2_Timer();
  EXPECT_EQ(events.calls, waits) << "no question while the port is gone";

  // Must be cleared before the port returns, or the next wait would take it away again.
  events.onEvents = nullptr;
  port.lost = port.missing = false;
  port.incoming = "Yes";
  window.statusHistory.clear();
  controller.Timer2_Timer();

  EXPECT_THAT(window.statusHistory, ElementsAre(kChecking, kFound));
  // The first "Ok?" belongs to the attempt that lost the port, the tick without a port sent
  // nothing, and the return adds "Ok?Ok!".
  EXPECT_EQ(port.sent, "Ok?Ok?Ok!");
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  EXPECT_TRUE(controller.link().ExtHW());
  EXPECT_TRUE(boxes.shown.empty()) << "no box for the return";
}

// A controller whose test run is over, with a sound on every channel, linked.
class Connected : public ControllerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(start());
    // The macro is needed because a fatal assertion inside a helper leaves only that helper; SetUp
    // would otherwise go on with a half-prepared controller.
    ASSERT_NO_FATAL_FAILURE(endTestRun());
    for (int channel = 0; channel < kChannelCount; ++channel) {
      dialog.choices = {makeSound("tone" + std::to_string(channel) + ".wav")};
      controller.btnOpen_Click(channel);
    }
    ASSERT_NO_FATAL_FAILURE(endTestRun());
    // Forgets the starts made during preparation, so that started() reports what the test itself
    // causes.
    audio.started.clear();
    ASSERT_NO_FATAL_FAILURE(connect());
  }

  // The channels started so far, as digits in the order of their start.
  std::string started() {
    std::string channels;
    // Handles are mapped back to channels through Chan(); one that belongs to no channel adds no
    // digit.
    for (const auto handle : audio.started) {
      for (int channel = 0; channel < kChannelCount; ++channel) {
        if (controller.channels().Chan(channel) == handle) channels += std::to_string(channel);
      }
    }
    return channels;
  }

  // The squares, r g m c, channel 0 first.
  std::string squares() const {
    std::string shown;
    for (const Colour colour : window.sensors) {
      // Any colour other than red, green or magenta comes out as c, so a new colour would pass for
      // cyan here.
      shown += colour == kRed ? 'r' : colour == kGreen ? 'g' : colour == kMagenta ? 'm' : 'c';
    }
    return shown;
  }
};

struct FrameCase {
  const char* name;
  std::vector<std::string> arrivals;  // what input() returns, one a fast tick
  std::string started;                // channels started, as digits
  std::string squares;                // after the last tick
  std::string after;                  // the receive buffer at the end
};

class Frames : public Connected, public ::testing::WithParamInterface<FrameCase> {};

// The handshake's "Yes" is still in the buffer when the first frame comes.
TEST_P(Frames, DecodeTheFirstFrameOfEachTick) {
  const FrameCase& c = GetParam();
  // Each entry gets its own fast tick, so a frame spread over two entries checks that a lone X is
  // held over to the next tick.
  for (const auto& bytes : c.arrivals) {
    port.incoming = bytes;
    controller.Timer1_Timer();
  }
  EXPECT_EQ(started(), c.started);
  EXPECT_EQ(squares(), c.squares);
  EXPECT_EQ(controller.link().RxBuffer(), c.after);
}

using namespace std::string_literals;

// Bit n of the mask stands for channel n. 0x05 has bits 0 and 2: the starts go from the highest
// channel down, "20", while the squares list channel 0 first, "mgmggggg". The byte after an X is a
// mask even when it is an X itself: 0x58 has bits 6, 4 and 3, hence "643". A decoded frame empties
// the buffer, so a second frame in the same tick is lost. Mask00 needs the s suffix, as a plain
// literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Masks, Frames,
    ::testing::Values(FrameCase{"Mask05", {"X\x05"}, "20", "mgmggggg", ""},
                      FrameCase{"Mask00", {"X\0"s}, "", "gggggggg", ""},
                      FrameCase{"Mask58LikeTheFrameStart", {"XX"}, "643", "gggmmgmg", ""},
                      FrameCase{"MaskFF", {"X\xFF"}, "76543210", "mmmmmmmm", ""},
                      FrameCase{"MaskOneTickAfterItsX", {"X", "\x02"}, "1", "gmgggggg", ""},
                      FrameCase{"LoneXIsKept", {"X"}, "", "gggggggg", "X"},
                      FrameCase{"TextBeforeALastXIsDropped", {"abcX"}, "", "gggggggg", "X"},
                      FrameCase{"TwoFramesInOneTick", {"X\x01X\x02"}, "0", "mggggggg", ""},
                      FrameCase{"LowerCaseXIsNoFrame", {"x\x01"}, "", "gggggggg", "Yesx\x01"},
                      FrameCase{"TextWithoutXStays", {"abc", "def"}, "", "gggggggg", "Yesabcdef"},
                      FrameCase{"NothingNew", {""}, "", "gggggggg", "Yes"}),
    [](const auto& info) { return info.param.name; });

TEST_F(Connected, FrameBitOfAPlayingChannelNeitherRestartsItNorRepaints) {
  controller.Command1_Click(2);
  controller.Timer1_Timer();
  ASSERT_EQ(window.sensors[2], kCyan);

  // 0x04 is bit 2, the channel that the button started and that still plays, so its square stays
  // cyan instead of turning magenta.
  port.incoming = "X\x04";
  controller.Timer1_Timer();

  EXPECT_EQ(started(), "2");
  EXPECT_EQ(window.sensors[2], kCyan);
}

// The buffer is cut from the front. With the handshake's "Yes" it would reach 40007 characters;
// 32767 remain, and "tail" fills the last four, from index 32763.
TEST_F(Connected, ReceiveBufferKeepsTheNewestCharacters) {
  port.incoming = std::string(40000, 'a') + "tail";

  controller.Timer1_Timer();

  EXPECT_EQ(controller.link().RxBuffer().size(), 32767u);
  EXPECT_EQ(controller.link().RxBuffer().substr(32763), "tail");
}

TEST_F(Connected, LineLostIsToldOnceThenLookedForUntilItIsBackAndAskedAgain) {
  const int reads = port.inputCount;
  const std::string sent = port.sent;
  port.lost = port.missing = true;  // the adapter unplugged

  // The first tick finds the line dead with one read. The other four fast ticks and the three slow
  // ones add no read, question or second box.
  for (int ticks = 0; ticks < 5; ++ticks) tick();
  for (int slow = 0; slow < 3; ++slow) controller.Timer2_Timer();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "De verbinding met COM1 is verbroken.");
  EXPECT_EQ(port.inputCount, reads + 1) << "the dead port is not read again";
  EXPECT_EQ(window.status, kPortFailed);
  EXPECT_EQ(squares(), "rrrrrrrr");
  EXPECT_FALSE(controller.link().ComOpen());
  EXPECT_FALSE(controller.link().ExtHW());
  EXPECT_EQ(port.sent, sent) << "no question while the port is gone";
  boxes.pressOk();

  port.lost = port.missing = false;  // plugged back in
  window.statusHistory.clear();
  controller.Timer2_Timer();
  EXPECT_THAT(window.statusHistory, ElementsAre(kChecking, kNoAnswer))
      << "the answer on the lost line does not count on the new one";
  port.incoming = "Yes";
  controller.Timer2_Timer();
  EXPECT_EQ(window.status, kFound);
  EXPECT_EQ(port.sent, sent + "Ok?Ok?Ok!");
  EXPECT_EQ(squares(), "gggggggg");

  // 0x10 is bit 4, so channel 4 starts.
  port.incoming = "X\x10";
  tick();
  EXPECT_EQ(started(), "4") << "a sensor after the return starts its channel";
  EXPECT_EQ(boxes.shown.size(), 1u) << "no box for the return";
  EXPECT_TRUE(boxes.closedByProgram.empty()) << "the box the operator closed is left alone";
  controller.Timer2_Timer();
  EXPECT_EQ(port.sent, sent + "Ok?Ok?Ok!") << "asked again only after a lost line";
}

TEST_F(Connected, TheLineBoxGoesOnceTheInterfaceAnswersAgainAndTheJournalSaysSo) {
  // The second round shows that a recovery resets the state: the new loss gets its own box, which
  // is closed in its turn.
  for (int loss = 0; loss < 2; ++loss) {
    SCOPED_TRACE(loss == 0 ? "first loss" : "second loss");
    port.lost = port.missing = true;
    tick();
    controller.Timer2_Timer();
    ASSERT_EQ(boxes.openBoxes.size(), 1u);
    EXPECT_THAT(journal.status, ::testing::HasSubstr("box waiting for OK"));

    port.lost = port.missing = false;
    controller.Timer2_Timer();
    EXPECT_EQ(window.status, kNoAnswer);
    EXPECT_EQ(boxes.openBoxes.size(), 1u) << "an open port is not yet an answer";

    port.incoming = "Yes";
    controller.Timer2_Timer();
    EXPECT_EQ(window.status, kFound);
    EXPECT_TRUE(boxes.openBoxes.empty());
    EXPECT_EQ(boxes.closedByProgram.size(), static_cast<std::size_t>(loss + 1));
    EXPECT_EQ(journal.startingWith("box closed").back().text,
              "box closed by the program, the line is back: De verbinding met COM1 is "
              "verbroken.");
    EXPECT_THAT(journal.status, ::testing::Not(::testing::HasSubstr("box waiting")));
  }
  EXPECT_EQ(boxes.shown.size(), 2u) << "a new loss has a new box";
}

// The program closes only the box that reports the lost line. Here the sound card's box is already
// open, the loss adds none of its own, and the return leaves the open one alone.
TEST_F(Connected, TheBoxOfAnotherFailureStaysWhenTheLineComesBack) {
  audio.failNextIsActive = true;
  tick();
  port.lost = port.missing = true;
  tick();
  ASSERT_EQ(boxes.shown.size(), 1u);
  ASSERT_EQ(boxes.shown[0].text, "De geluidskaart reageert niet.");

  port.lost = port.missing = false;
  port.incoming = "Yes";
  controller.Timer2_Timer();
  ASSERT_EQ(window.status, kFound);

  EXPECT_EQ(boxes.openBoxes.size(), 1u);
  EXPECT_TRUE(boxes.closedByProgram.empty());
}

}  // namespace
}  // namespace vardenkol::testing
