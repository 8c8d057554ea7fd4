// The whole program: its real executable and bass.dll in a program directory of their own,
// the sound heard on a private 7.1 sound server, the interface box on a pseudo-terminal.
// What the program does is checked only by what comes out of the speakers and the line.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

#include "box_driver.h"
#include "program_directory.h"
#include "remote_screen.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "tones.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr double kSoundSeconds = 0.2;

class WholeProgram : public testing::Test {
 protected:
  void SetUp() override { startOn(test_pulse::pulseaudio); }

  void startOn(const test_pulse::SoundServerKind& kind) {
    if (!kind.installed()) GTEST_SKIP() << kind.name << " is not installed";
    server_ = kind.start();
    recording_ = std::make_unique<test_pulse::SinkRecording>(*server_);
  }

  void startWithBox(std::optional<Clock::duration> answerDelay = Clock::duration::zero()) {
    box_ = std::make_unique<BoxDriver>(directory_.path(), answerDelay);
    program_ = std::make_unique<RunningProgram>(directory_, *server_, platform_);
  }
  void startWithoutInterface() {
    directory_.linkComOneToNothing();
    program_ = std::make_unique<RunningProgram>(directory_, *server_, platform_);
  }

  // The sounds heard once at least `count` have started and all have ended.
  std::vector<HeardSound> waitForSounds(std::size_t count, std::chrono::seconds patience = 20s) {
    std::vector<HeardSound> sounds = WaitForSounds(*recording_, count, patience);
    EXPECT_TRUE(program_->running()) << program_->errors();
    return sounds;
  }
  // The sounds heard once at least `count` have started.
  std::vector<HeardSound> waitForStarts(std::size_t count, std::chrono::seconds patience = 20s) {
    std::vector<HeardSound> sounds = WaitForStarts(*recording_, count, patience);
    EXPECT_TRUE(program_->running()) << program_->errors();
    return sounds;
  }

  void waitConnected() {
    ASSERT_TRUE(box_->waitConnected(20s)) << "heard: " << box_->received() << program_->errors();
  }

  // The automatic test run: channels 0 to 7 in turn, each on its own speaker.
  void expectTestRun(const std::vector<HeardSound>& sounds) {
    ASSERT_GE(sounds.size(), 8u) << Describe(sounds);
    for (std::size_t at = 0; at < 8; ++at) {
      EXPECT_EQ(sounds[at].channel, static_cast<int>(at)) << Describe(sounds);
      EXPECT_EQ(sounds[at].sinkChannel, SinkChannelOf(at)) << Describe(sounds);
      if (at > 0) {
        EXPECT_GE(sounds[at].start, sounds[at - 1].end) << Describe(sounds);
      }
    }
  }

  std::string platform_ = "offscreen";
  std::unique_ptr<test_pulse::SoundServer> server_;
  std::unique_ptr<test_pulse::SinkRecording> recording_;
  ProgramDirectory directory_{kSoundSeconds};
  std::unique_ptr<BoxDriver> box_;
  std::unique_ptr<RunningProgram> program_;
};

TEST_F(WholeProgram, StartUpPlaysEveryChannelInTurnOnItsOwnSpeaker) {
  startWithBox();
  expectTestRun(waitForSounds(8));
  // The box's frames carry no active sensor: nothing more plays.
  waitConnected();
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(FindSounds(recording_->frames()).size(), 8u)
      << Describe(FindSounds(recording_->frames()));
}

TEST_F(WholeProgram, WithoutTheInterfaceTheTestRunStillPlays) {
  startWithoutInterface();
  const auto sounds = waitForSounds(8);
  expectTestRun(sounds);
  EXPECT_EQ(sounds.size(), 8u) << Describe(sounds);
}

struct HandshakeCase {
  const char* name;
  std::chrono::milliseconds answerDelay;
  std::string heard;  // everything the program sends, to the box's confirmation
};

void PrintTo(const HandshakeCase& handshake, std::ostream* out) {
  *out << handshake.name;
}

class Handshake : public WholeProgram, public testing::WithParamInterface<HandshakeCase> {};

TEST_P(Handshake, TheProgramAsksUntilItHearsTheAnswerThenConfirmsOnce) {
  startWithBox(GetParam().answerDelay);
  waitConnected();
  // After the confirmation the program never asks again.
  std::this_thread::sleep_for(3500ms);
  // The journal tells the program's own questions from those of anything else on the line.
  EXPECT_EQ(box_->received(), GetParam().heard) << program_->errors();
}

INSTANTIATE_TEST_SUITE_P(
    WholeProgram, Handshake,
    testing::Values(HandshakeCase{"AnswerAtOnce", 0ms, "Ok?Ok!"},
                    // Arrives after the first attempt has read; the second finds it waiting.
                    HandshakeCase{"AnswerAfterTheFirstAttempt", 4000ms, "Ok?Ok?Ok!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeProgram, AFrameStartsTheChannelsOfItsMaskOnTheirOwnSpeakers) {
  startWithBox();
  expectTestRun(waitForSounds(8));
  waitConnected();
  ASSERT_TRUE(box_->sendMask(0x05));
  std::this_thread::sleep_for(100ms);
  ASSERT_TRUE(box_->sendMask(0x00));
  const auto sounds = waitForSounds(10);
  ASSERT_EQ(sounds.size(), 10u) << Describe(sounds);
  const HeardSound& first = sounds[8].channel == 0 ? sounds[8] : sounds[9];
  const HeardSound& third = sounds[8].channel == 0 ? sounds[9] : sounds[8];
  EXPECT_EQ(first.channel, 0) << Describe(sounds);
  EXPECT_EQ(first.sinkChannel, SinkChannelOf(0)) << Describe(sounds);
  EXPECT_EQ(third.channel, 2) << Describe(sounds);
  EXPECT_EQ(third.sinkChannel, SinkChannelOf(2)) << Describe(sounds);
  // Started together by one frame, not one after the other.
  EXPECT_LT(third.start, first.end) << Describe(sounds);
  EXPECT_LT(first.start, third.end) << Describe(sounds);
}

TEST_F(WholeProgram, ASensorThatStaysActiveStartsItsSoundAgainEachTimeItEnds) {
  startWithBox();
  expectTestRun(waitForSounds(8));
  waitConnected();
  ASSERT_TRUE(box_->sendMask(0x04));
  const auto during = waitForStarts(11);
  ASSERT_TRUE(box_->sendMask(0x00));
  const auto sounds = waitForSounds(during.size());
  ASSERT_GE(during.size(), 11u) << Describe(sounds);
  for (std::size_t at = 8; at < sounds.size(); ++at) {
    EXPECT_EQ(sounds[at].channel, 2) << Describe(sounds);
    EXPECT_EQ(sounds[at].sinkChannel, SinkChannelOf(2)) << Describe(sounds);
    // Each play starts after the one before it has ended, and soon after.
    if (at > 8) {
      EXPECT_GE(sounds[at].start, sounds[at - 1].end) << Describe(sounds);
      EXPECT_LT(sounds[at].start, sounds[at - 1].end + kSinkRate) << Describe(sounds);
    }
  }
}

// Where a channel's Test button sits on the remote screen: the window of 512 x 457 pixels is
// centred on it, each channel's frame is 48 pixels below the one before, and the button
// spans 152..217 x 16..41 in its frame, which starts at 8 from the window's left.
int TestButtonX() {
  return (RemoteScreen::kWidth - 512) / 2 + 8 + 152 + 32;
}
int TestButtonY(int channel) {
  return (RemoteScreen::kHeight - 1) / 2 - 228 + 48 * channel + 16 + 12;
}

// The program's screen is served over VNC, so that the test can press its buttons.
class ServerRestart : public WholeProgram,
                      public testing::WithParamInterface<test_pulse::SoundServerKind> {
 protected:
  void SetUp() override {
    platform_ = RemoteScreen::platformFor(port_);
    startOn(GetParam());
  }

  int port_ = RemoteScreen::freePort();
};

TEST_P(ServerRestart, AfterTheServerReturnsASensorAndATestButtonAreHeardAgain) {
  startWithBox();
  RemoteScreen screen(port_, 20s);
  expectTestRun(waitForSounds(8));
  waitConnected();
  recording_.reset();
  server_->stop();
  server_->start();
  recording_ = std::make_unique<test_pulse::SinkRecording>(*server_);
  // Channel 6 on the side right speaker; the sensor stays active until its sound is heard.
  ASSERT_TRUE(box_->sendMask(0x40));
  ASSERT_FALSE(waitForStarts(1, 30s).empty()) << "nothing heard after the server returned";
  ASSERT_TRUE(box_->sendMask(0x00));
  const auto fromSensor = waitForSounds(1);
  for (const HeardSound& sound : fromSensor) {
    EXPECT_EQ(sound.channel, 6) << Describe(fromSensor);
    EXPECT_EQ(sound.sinkChannel, SinkChannelOf(6)) << Describe(fromSensor);
  }

  // Kanaal 8's Test button: the side left speaker.
  const std::size_t before = fromSensor.size();
  screen.click(TestButtonX(), TestButtonY(7));
  const auto sounds = waitForSounds(before + 1);
  ASSERT_EQ(sounds.size(), before + 1) << Describe(sounds);
  EXPECT_EQ(sounds.back().channel, 7) << Describe(sounds);
  EXPECT_EQ(sounds.back().sinkChannel, SinkChannelOf(7)) << Describe(sounds);
  EXPECT_TRUE(program_->running()) << program_->errors();
}

INSTANTIATE_TEST_SUITE_P(WholeProgram, ServerRestart,
                         testing::Values(test_pulse::pulseaudio, test_pulse::pipewire),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
