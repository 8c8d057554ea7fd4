// scripts/start, the arrangement behind scripts/run, from a user's terminal: the program
// beside interface-sim, both on a program directory of their own, heard through a private
// 7.1 sound server, with the build's speaker-check sounds loaded.

#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "program_directory.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "terminal_session.h"
#include "tones.h"
#include "wait_until.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kWordPause = kSinkRate / 4;  // longer than any pause within a sound
constexpr double kLengthTolerance = 0.05;          // seconds
// Printed by interface-sim when the program confirms the handshake, which is when its status
// line reports the interface.
constexpr const char* kConnected = "connected:";

// Indexed by channel from 0. The order is the one expected of the lines in settings.dat and of the
// sounds in the test run.
const char* const kSpeakerCheckNames[kChannels] = {
    "kanaal-1-voor-links.wav",     "kanaal-2-voor-rechts.wav",  "kanaal-3-achter-links.wav",
    "kanaal-4-achter-rechts.wav",  "kanaal-5-midden-voor.wav",  "kanaal-6-subwoofer.wav",
    "kanaal-7-zijkant-rechts.wav", "kanaal-8-zijkant-links.wav"};

struct SoundFileInfo {
  int channels = 0;
  int format = 0;
  double soundingSeconds = 0;  // from its first to its last sample above the floor
};

// Measures the sound without the silence around it, so that it compares with what FindSounds finds
// in a recording. A file that cannot be opened gives zeros, which the checks on channels and
// length then reject. Positions count single samples, so the seconds hold for mono files.
SoundFileInfo Inspect(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return {};
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  // These starting values cross over: if no sample reaches the floor, first stays above last and
  // the length comes out as 0.
  std::size_t first = samples.size();
  std::size_t last = 0;
  for (std::size_t at = 0; at < samples.size(); ++at) {
    if (std::abs(samples[at]) < 0.02F) continue;
    first = std::min(first, at);
    last = at;
  }
  // At 48000 Hz, a first loud sample at 4800 and a last at 76800 give 72000 / 48000 = 1.5 s.
  const double sounding = first < last ? static_cast<double>(last - first) / info.samplerate : 0;
  return {info.channels, info.format, sounding};
}

// Splits at LF only and keeps the CR at the end of each line, which QuotedPathIn requires. A file
// that is not there gives no lines.
std::vector<std::string> LinesOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

std::string QuotedPathIn(const std::string& line) {
  // The length check keeps a lone quote with its CR from passing as both the opening and the
  // closing quote, and size() - 3 from wrapping around.
  if (line.size() < 3 || line.front() != '"' || !line.ends_with("\"\r")) return {};
  // Drops one character in front and two behind: a line of 9 characters holding "/a.wav" in quotes
  // and a CR gives the 6 in between.
  return line.substr(1, line.size() - 3);
}

// Each test calls start() itself, so that it can first put a com1 in place or begin a recording.
// The session is declared last and so destroyed first, while the directory and the sound server
// that its processes use are still there.
class StartScript : public testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so no test meets a null server_.
    if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "pulseaudio is not installed";
    server_ = test_pulse::pulseaudio.start();
  }

  void start(const std::vector<std::string>& simulatorOptions = {}) {
    std::vector<std::string> command{VARDENKOL_SOURCE_DIRECTORY "/scripts/start",
                                     VARDENKOL_BUILD_DIRECTORY, directory_.path().string()};
    command.insert(command.end(), simulatorOptions.begin(), simulatorOptions.end());
    test_support::Environment environment = server_->environment();
    environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    session_ = std::make_unique<TerminalSession>(command, environment);
  }

  void waitConnected() {
    ASSERT_TRUE(session_->waitForOutput(kConnected, 20s)) << session_->output();
  }

  // The program that the script started beside the simulator.
  pid_t program() {
    // The simulator is a child of the script too, so the program is picked out by its executable
    // and not by its place in the list.
    for (const pid_t child : ChildrenOf(session_->pid()))
      if (Runs(child, programPath())) return child;
    return -1;
  }
  std::string programPath() const {
    return (directory_.path() / "vardenkol-audio-control").string();
  }
  fs::path comOne() const { return directory_.path() / "com1"; }

  // Both ended and the simulator's link is gone.
  void expectAllEnded() {
    const pid_t script = session_->pid();
    EXPECT_TRUE(session_->waitForExit(10s)) << session_->output();
    EXPECT_TRUE(ChildrenOf(script).empty());
    // symlink_status looks at the link itself; following it would report a leftover link whose
    // target has gone as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(comOne()))) << session_->output();
  }

  std::unique_ptr<test_pulse::SoundServer> server_;
  ProgramDirectory directory_;
  std::unique_ptr<TerminalSession> session_;
};

TEST_F(StartScript, WritesSettingsThatNameTheEightMonoSpeakerCheckSoundsInChannelOrder) {
  start();
  // settings.dat is read as soon as this text appears, so the script has to have written the file
  // by the time it prints it.
  ASSERT_TRUE(session_->waitForOutput("speaker-check", 10s)) << session_->output();
  const std::vector<std::string> lines = LinesOf(directory_.path() / "settings.dat");
  // Stops the test on any other count, since the loop indexes lines by channel.
  ASSERT_EQ(lines.size(), 8u);
  for (int channel = 0; channel < kChannels; ++channel) {
    const fs::path sound = QuotedPathIn(lines[channel]);
    EXPECT_TRUE(sound.is_absolute()) << lines[channel];
    EXPECT_EQ(sound.filename(), kSpeakerCheckNames[channel]) << lines[channel];
    const SoundFileInfo info = Inspect(sound);
    EXPECT_EQ(info.channels, 1) << sound;
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV) << sound;
    EXPECT_GT(info.soundingSeconds, 1.0) << sound;
  }
}

TEST_F(StartScript, TheTestRunNamesEachSpeakerInTurnAndKeyThreeStartsKanaalThree) {
  // Begun before the script starts, so that the first sound of the test run cannot be missed.
  const test_pulse::SinkRecording recording(*server_);
  start();
  waitConnected();

  // The expected lengths are measured from the sound files themselves, so they follow the sounds
  // when those are made anew.
  std::vector<double> lengths;
  for (const char* name : kSpeakerCheckNames)
    lengths.push_back(Inspect(fs::path(VARDENKOL_SPEAKER_CHECK_DIRECTORY) / name).soundingSeconds);
  const auto heard = [&recording] { return FindSounds(recording.frames(), kWordPause); };
  const auto waitHeard = [&recording](std::size_t count) {
    return WaitForSounds(recording, count, 40s, kWordPause);
  };
  const auto lengthOf = [](const HeardSound& sound) {
    return static_cast<double>(sound.end - sound.start) / kSinkRate;
  };

  const std::vector<HeardSound> testRun = waitHeard(8);
  ASSERT_EQ(testRun.size(), 8u) << Describe(testRun) << session_->output();
  for (std::size_t at = 0; at < 8; ++at) {
    // A channel's number is not its place in the sink's order, hence the mapping through
    // SinkChannelOf.
    EXPECT_EQ(testRun[at].sinkChannel, SinkChannelOf(at)) << Describe(testRun);
    EXPECT_NEAR(lengthOf(testRun[at]), lengths[at], kLengthTolerance) << Describe(testRun);
    if (at > 0) {
      // Together with the count of eight this shows one speaker at a time: no sound begins before
      // the one before it has ended.
      EXPECT_GE(testRun[at].start, testRun[at - 1].end) << Describe(testRun);
    }
  }

  session_->type("3");
  // Kanaal 3 is bit 2 of the sensor mask: 1 << (3 - 1) = 0x04.
  ASSERT_TRUE(session_->waitForOutput("sensors 0x04 (Kanaal 3)", 5s)) << session_->output();
  // Eight sounds came from the test run, so the ninth is the one that the key started.
  EXPECT_TRUE(test_support::WaitUntil([&] { return heard().size() >= 9; }, 5s, 50ms));
  session_->type("3");  // free again before the sound ends, so it plays once
  const std::vector<HeardSound> sounds = waitHeard(9);
  ASSERT_EQ(sounds.size(), 9u) << Describe(sounds);
  EXPECT_EQ(sounds[8].sinkChannel, SinkChannelOf(2)) << Describe(sounds);
  // Checked by name as well, so that an error in SinkChannelOf cannot hide by being on both sides
  // of the comparison.
  EXPECT_STREQ(test_pulse::sink_channels[sounds[8].sinkChannel], "rear-left");
  EXPECT_NEAR(lengthOf(sounds[8]), lengths[2], kLengthTolerance) << Describe(sounds);

  session_->type("q");
  EXPECT_EQ(session_->waitForExit(10s), 0) << session_->output();
  expectAllEnded();
}

TEST_F(StartScript, WhenTheProgramEndsTheSimulatorEndsAndItsLinkGoes) {
  start();
  waitConnected();
  const pid_t running = program();
  // program() returns -1 when it finds nothing, and kill() with -1 signals every process the user
  // may signal, so the test must stop here first.
  ASSERT_GT(running, 0) << session_->output();
  ::kill(running, SIGTERM);
  expectAllEnded();
}

TEST_F(StartScript, StoppedItselfItEndsBothAndTheLinkGoes) {
  start();
  waitConnected();
  // Shows that the program was running before the signal; without it, the checks that everything
  // ended would also pass if it had never started.
  ASSERT_GT(program(), 0) << session_->output();
  ::kill(session_->pid(), SIGTERM);
  expectAllEnded();
}

TEST_F(StartScript, SimulatorOptionsReachTheSimulator) {
  start({"--answer-delay", "never"});
  ASSERT_TRUE(session_->waitForOutput("<- \"Ok?\"", 10s)) << session_->output();
  // The first wait shows that the program's question reached the simulator, so the silence after
  // it comes from the option. When the test passes, this wait lasts its full 4 s.
  EXPECT_FALSE(session_->waitForOutput(kConnected, 4s)) << session_->output();
}

TEST_F(StartScript, WithAComOneThereTheProgramRunsAloneAndTheLinkStays) {
  directory_.linkComOneToNothing();
  // Read before the start and compared at the end, so a link that was replaced is noticed as well
  // as one removed. read_symlink needs no existing target.
  const fs::path target = fs::read_symlink(comOne());
  start();
  // The script becomes the program itself: no simulator beside it.
  EXPECT_TRUE(
      test_support::WaitUntil([&] { return Runs(session_->pid(), programPath()); }, 10s, 50ms))
      << session_->output();
  EXPECT_TRUE(ChildrenOf(session_->pid()).empty());
  ::kill(session_->pid(), SIGTERM);
  EXPECT_TRUE(session_->waitForExit(10s));
  EXPECT_EQ(fs::read_symlink(comOne()), target);
}

TEST_F(StartScript, WithAComOneThereSimulatorOptionsAreRefused) {
  directory_.linkComOneToNothing();
  start({"--answer-delay", "4000"});
  // Status 2 together with the message tells the refusal apart from a script that failed for
  // another reason.
  EXPECT_EQ(session_->waitForExit(10s), 2);
  EXPECT_NE(session_->output().find("com1 is there"), std::string::npos) << session_->output();
}

}  // namespace
}  // namespace e2e
