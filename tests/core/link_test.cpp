/*
 * Tests the handshake, the frame decoding and the loss of the port through the controller's own
 * fields: Chan, RxBuffer, ComOpen and ExtHW are read and also set directly. The handshake tests go
 * through start() and Timer2_Timer, whose wait runs fast ticks. The frame tests skip both: they
 * open the port, set the two link flags by hand and call FrameStep. A port that is lost here stays
 * lost, and later attempts send nothing.
 */
#include <gmock/gmock.h>

#include "controller_fixture.h"
#include "status_texts.h"

namespace vardenkol::testing {
namespace {

using ::testing::ElementsAre;

// A started controller whose handshake wait also runs the fast tick, as the real event loop would.
class Handshake : public ControllerTest {
 protected:
  void SetUp() override {
    // Channel 0 needs a sound for the test run to be heard during the wait.
    settings.fields = {{makeSound("tone.wav")}};
    ASSERT_TRUE(start());
    events.onEvents = [this] { controller.Timer1_Timer(); };
  }
};

TEST_F(Handshake, WaitsTwoSecondsRunningTicksThenTellsNoAnswer) {
  const auto before = events.clock;
  port.incoming = "yes";

  controller.Timer2_Timer();

  EXPECT_EQ(port.sent, "Ok?");
  EXPECT_THAT(window.statusHistory, ElementsAre(kChecking, kNoAnswer));
  EXPECT_GE(events.clock - before, std::chrono::seconds(2));
  EXPECT_LT(events.clock - before, std::chrono::milliseconds(2050));
  // 2000 ms divided by 40 waits is 50 ms a wait, so the ticks keep their pace while the handshake
  // blocks.
  EXPECT_EQ(events.calls, 40) << "one event wait a fast tick's worth";
  EXPECT_TRUE(audio.playing(controller.Chan[0])) << "the test run went on during the wait";
  EXPECT_EQ(controller.RxBuffer, "yes") << "lower case is no answer, and it stays";
  EXPECT_FALSE(controller.ExtHW);
}

// "noise Ye" holds no answer, but it stays in RxBuffer; with "s and more" behind it the second
// attempt finds "Yes". The text around the answer does no harm and is not removed.
TEST_F(Handshake, AnswerSplitOverTwoAttemptsIsFoundAndAcknowledgedOnce) {
  port.incoming = "noise Ye";
  controller.Timer2_Timer();
  port.incoming = "s and more";
  controller.Timer2_Timer();

  EXPECT_EQ(window.status, kFound);
  // Two questions, one for each attempt, and one acknowledgement.
  EXPECT_EQ(port.sent, "Ok?Ok?Ok!");
  EXPECT_TRUE(controller.ComOpen);
  EXPECT_TRUE(controller.ExtHW);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kGreen);
  EXPECT_EQ(controller.RxBuffer, "noise Yes and more");

  controller.Timer2_Timer();
  EXPECT_EQ(port.sent, "Ok?Ok?Ok!") << "no question once the interface has answered";
}

TEST_F(Handshake, NoAttemptWithoutAPort) {
  // start() has opened the port, so it is this flag alone that holds the attempt back.
  controller.ComOpen = false;
  controller.Timer2_Timer();
  EXPECT_EQ(port.sent, "");
  EXPECT_EQ(events.calls, 0);
}

TEST_F(Handshake, PortLostDuringTheWaitFailsTheLinkForGood) {
  // Takes the place of the fast tick, so the loss happens inside the wait and the handshake is
  // what meets it.
  events.onEvents = [this] { port.lost = true; };

  controller.Timer2_Timer();

  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(controller.ComOpen);
  EXPECT_FALSE(controller.ExtHW);
  EXPECT_TRUE(boxes.shown.empty());
  const int waits = events.calls;
  controller.Timer2_Timer();
  // With ComOpen false the next attempt returns before it waits, so the count of event waits
  // stands still.
  EXPECT_EQ(events.calls, waits) << "no retry";
}

// One row of the frame table. Unlike a row that starts from a real handshake, it states the
// buffer's content at the start itself.
struct FrameCase {
  const char* name;
  std::string before;                 // RxBuffer at the start
  std::vector<std::string> arrivals;  // what input() returns, one a step
  std::string started;                // channels started, as digits
  std::string squares;                // after the last step: r g m c, channel 0 first
  std::string after;                  // RxBuffer at the end
};

// Runs without start(), so the test builds the channels and the link state that FrameStep needs.
class Frames : public ControllerTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, DecodeTheFirstFrameOfEachStep) {
  const FrameCase& c = GetParam();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The streams are made in channel order and nothing else makes one, so channel n gets handle n
    // + 1. The conversion back to digits below relies on it.
    controller.Chan[channel] = audio.BASS_StreamCreateFile("tone" + std::to_string(channel), 0);
  }
  port.setPortOpen(true);
  // FrameStep is tested as on a linked controller, so both flags are set without a handshake.
  controller.ComOpen = controller.ExtHW = true;
  // Red shows whether a frame was decoded: the squares stay red without one, while even an empty
  // mask turns them green.
  window.sensors.fill(kRed);
  controller.RxBuffer = c.before;

  for (const auto& bytes : c.arrivals) {
    port.incoming = bytes;
    controller.FrameStep();
  }

  std::string started;
  // Handle 1 is channel 0, so handles 3 and 1 read as "20".
  for (const auto handle : audio.started) started += std::to_string(handle - 1);
  std::string squares;
  for (const Colour colour : window.sensors) {
    squares += colour == kRed ? 'r' : colour == kGreen ? 'g' : colour == kMagenta ? 'm' : 'c';
  }
  EXPECT_EQ(started, c.started);
  EXPECT_EQ(squares, c.squares);
  EXPECT_EQ(controller.RxBuffer, c.after);
}

using namespace std::string_literals;

// The byte after 'X' is the mask, and its bits are taken from 7 down to 0. 0xFF therefore starts
// "76543210", and 0x58, which is also the letter 'X', starts 6, 4 and 3. A last 'X' without its
// mask waits in the buffer: "X" and then "\x02" start channel 1 in the second step. Text before an
// 'X' is dropped, text with no 'X' is kept, and whatever follows the first frame goes with it.
INSTANTIATE_TEST_SUITE_P(
    Masks, Frames,
    ::testing::Values(FrameCase{"Mask05", "", {"X\x05"}, "20", "mgmggggg", ""},
                      FrameCase{"Mask00", "", {"X\0"s}, "", "gggggggg", ""},
                      FrameCase{"Mask58LikeTheFrameStart", "", {"XX"}, "643", "gggmmgmg", ""},
                      FrameCase{"MaskFF", "", {"X\xFF"}, "76543210", "mmmmmmmm", ""},
                      FrameCase{"MaskOneStepAfterItsX", "", {"X", "\x02"}, "1", "gmgggggg", ""},
                      FrameCase{"LoneXIsKept", "", {"X"}, "", "rrrrrrrr", "X"},
                      FrameCase{"TextBeforeALastXIsDropped", "", {"abcX"}, "", "rrrrrrrr", "X"},
                      FrameCase{"TwoFramesInOneStep", "", {"X\x01X\x02"}, "0", "mggggggg", ""},
                      FrameCase{"LowerCaseXIsNoFrame", "", {"x\x01"}, "", "rrrrrrrr", "x\x01"},
                      FrameCase{"TextWithoutXStays", "", {"abc", "def"}, "", "rrrrrrrr", "abcdef"},
                      FrameCase{
                          "HandshakeAnswerBeforeTheFrame", "Yes", {"X\x04"}, "2", "ggmggggg", ""},
                      FrameCase{"NothingNew", "", {""}, "", "rrrrrrrr", ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(ControllerTest, FrameBitOfAPlayingChannelNeitherRestartsItNorRepaints) {
  controller.Chan[2] = audio.BASS_StreamCreateFile("tone", 0);
  // This start is the one entry the list may hold at the end; a second would mean that the frame
  // restarted the channel.
  controller.PlayChannel(2);
  port.setPortOpen(true);
  controller.ComOpen = controller.ExtHW = true;
  // Painted by hand, since no tick runs here to show the channel as playing.
  window.sensors[2] = kCyan;

  port.incoming = "X\x04";
  controller.FrameStep();

  EXPECT_EQ(audio.started.size(), 1u);
  EXPECT_EQ(window.sensors[2], kCyan);
}

TEST_F(ControllerTest, ReceiveBufferKeepsTheNewestCharacters) {
  port.setPortOpen(true);
  controller.ComOpen = controller.ExtHW = true;
  // 40004 characters against a limit of 32767: the oldest 7237 are dropped and "tail" stays at the
  // end.
  port.incoming = std::string(40000, 'a') + "tail";

  controller.FrameStep();

  EXPECT_EQ(controller.RxBuffer.size(), 32767u);
  EXPECT_EQ(controller.RxBuffer.substr(32763), "tail");
}

TEST_F(ControllerTest, PortLostAfterTheHandshakeIsReportedOnceThenTheLinkCountsAsFailed) {
  ASSERT_TRUE(start());
  // Stands in for a finished handshake; start() has opened the port but nothing has answered yet.
  controller.ExtHW = true;
  port.lost = true;

  for (int ticks = 0; ticks < 5; ++ticks) tick();

  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "De verbinding met COM1 is verbroken.");
  // The failed read is the only one in five ticks, because the first failure already closes the
  // link.
  EXPECT_EQ(port.inputCount, 1) << "the dead port is not read again";
  EXPECT_EQ(window.status, kPortFailed);
  for (const Colour colour : window.sensors) EXPECT_EQ(colour, kRed);
  EXPECT_FALSE(controller.ComOpen);
  EXPECT_FALSE(controller.ExtHW);
  controller.Timer2_Timer();
  EXPECT_EQ(port.sent, "") << "and no handshake is tried";
}

}  // namespace
}  // namespace vardenkol::testing
