// The program started as a careless or hostile environment starts it: without some of its
// standard descriptors, or with a standard error that nobody reads.

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "box_driver.h"
#include "program_directory.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "tones.h"
#include "wait_until.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

test_support::Environment ProgramEnvironment(const test_pulse::SoundServer& server) {
  test_support::Environment environment = server.environment();
  environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

// Whether the test run after the start is heard up to Kanaal 8, which it plays last.
testing::AssertionResult TheTestRunReachesItsLastChannel(
    const test_pulse::SinkRecording& recording) {
  std::vector<HeardSound> sounds;
  if (test_support::WaitUntil(
          [&] {
            sounds = FindSounds(recording.frames());
            return std::any_of(sounds.begin(), sounds.end(),
                               [](const HeardSound& sound) { return sound.channel == 7; });
          },
          20s, 50ms)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "heard: " << Describe(sounds);
}

struct ClosedDescriptors {
  const char* name;
  std::vector<int> closed;
};

void PrintTo(const ClosedDescriptors& descriptors, std::ostream* out) {
  *out << descriptors.name;
}

class ClosedStandardDescriptors : public testing::TestWithParam<ClosedDescriptors> {};

TEST_P(ClosedStandardDescriptors, TheProgramPlaysOnAndStopsCleanlyOnSigterm) {
  if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
  const auto server = test_pulse::pulseaudio.start();
  const test_pulse::SinkRecording recording(*server);
  const ProgramDirectory directory(0.2);
  directory.linkComOneToNothing();
  test_support::StandardStreams streams;
  streams.closed = GetParam().closed;
  test_support::ChildProcess program({(directory.path() / "vardenkol-audio-control").string()},
                                     ProgramEnvironment(*server), streams);

  // The whole test run takes seconds: a program that took its own pipes for its standard
  // streams has stopped itself long before its last channel.
  EXPECT_TRUE(TheTestRunReachesItsLastChannel(recording));
  ASSERT_TRUE(program.running()) << "exit status " << program.exitStatus().value_or(-1);
  // Nothing it opened took a closed one's place, where others would write or read: each
  // stands on /dev/null, or for standard error on the pipe that the journal reads.
  for (const int descriptor : GetParam().closed) {
    const std::string standing = fs::read_symlink("/proc/" + std::to_string(program.pid()) +
                                                  "/fd/" + std::to_string(descriptor));
    EXPECT_TRUE(standing == "/dev/null" || (descriptor == 2 && standing.starts_with("pipe:")))
        << "descriptor " << descriptor << " is " << standing;
  }
  EXPECT_EQ(program.stop(SIGTERM, 5s), 0);
}

INSTANTIATE_TEST_SUITE_P(WholeProgram, ClosedStandardDescriptors,
                         testing::Values(ClosedDescriptors{"AllThree", {0, 1, 2}},
                                         ClosedDescriptors{"OutputAndErrors", {1, 2}},
                                         ClosedDescriptors{"InputAndErrors", {0, 2}},
                                         ClosedDescriptors{"Input", {0}},
                                         ClosedDescriptors{"Output", {1}},
                                         ClosedDescriptors{"Errors", {2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe whose reading end the test holds, full from the start.
class UnreadPipe {
 public:
  UnreadPipe() {
    if (pipe2(ends_, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    // Filled through a description of its own, so that the program's stays blocking.
    filler_ = ::open(("/proc/self/fd/" + std::to_string(ends_[1])).c_str(),
                     O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    fill();
  }
  ~UnreadPipe() {
    for (const int fd : {ends_[0], ends_[1], filler_}) ::close(fd);
  }

  int writingEnd() const { return ends_[1]; }
  void fill() {
    const std::string block(4096, '.');
    while (::write(filler_, block.data(), block.size()) > 0) {
    }
    while (::write(filler_, ".", 1) > 0) {
    }
  }
  // Empties the pipe; returns what came out that was not the filling.
  std::string drain() {
    char buffer[65536];
    for (ssize_t got; (got = ::read(ends_[0], buffer, sizeof buffer)) > 0;) {
      for (const char c : std::string_view(buffer, static_cast<std::size_t>(got))) {
        if (c != '.' || !read_.empty()) read_ += c;
      }
    }
    return read_;
  }

 private:
  int ends_[2] = {-1, -1};
  int filler_ = -1;
  std::string read_;
};

std::size_t Occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(UnreadStandardError, ASoundServerThatReturnsIsHeardAgainAndSigtermStopsTheProgram) {
  if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
  const auto server = test_pulse::pulseaudio.start();
  auto recording = std::make_unique<test_pulse::SinkRecording>(*server);
  const ProgramDirectory directory(0.2);
  BoxDriver box(directory.path(), Clock::duration::zero());
  UnreadPipe errors;
  test_support::StandardStreams streams;
  streams.errorsDescriptor = errors.writingEnd();
  test_support::ChildProcess program({(directory.path() / "vardenkol-audio-control").string()},
                                     ProgramEnvironment(*server), streams);
  ASSERT_TRUE(TheTestRunReachesItsLastChannel(*recording));
  ASSERT_TRUE(box.waitConnected(20s)) << box.received();

  recording.reset();
  server->stop();
  // The library looks for its device about once a second, and each time ALSA's pulse plugin
  // says on standard error that it cannot connect. The pipe is read until that has come
  // through, then filled again; that it came only once is checked below.
  std::string early;
  EXPECT_TRUE(test_support::WaitUntil(
      [&] {
        early = errors.drain();
        return early.find("Unable to connect") != std::string::npos;
      },
      10s, 20ms))
      << early;
  errors.fill();
  server->start();
  recording = std::make_unique<test_pulse::SinkRecording>(*server);
  // Kanaal 7 on the side right speaker; the sensor stays active until its sound is heard.
  ASSERT_TRUE(box.sendMask(0x40));
  const auto heard = WaitForStarts(*recording, 1, 5s);
  ASSERT_FALSE(heard.empty()) << "nothing heard after the server returned";
  EXPECT_EQ(heard.front().channel, 6) << Describe(heard);
  ASSERT_TRUE(box.sendMask(0x00));

  // Once read, the pipe gets what waited: ALSA's complaint went through the journal, as a
  // warning, and once however often it came.
  std::string journal;
  EXPECT_TRUE(test_support::WaitUntil(
      [&] {
        journal = errors.drain();
        return journal.find("sound server back") != std::string::npos;
      },
      10s, 20ms))
      << journal;
  EXPECT_EQ(Occurrences(journal, "Unable to connect"), 1u) << journal;
  EXPECT_NE(journal.find("warning: ALSA lib"), std::string::npos) << journal;

  errors.fill();
  EXPECT_EQ(program.stop(SIGTERM, 5s), 0);
}

TEST(GoneStandardError, AReaderThatHasExitedCostsTheLinesNeverTheProgram) {
  if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
  const auto server = test_pulse::pulseaudio.start();
  const test_pulse::SinkRecording recording(*server);
  const ProgramDirectory directory(0.2);
  BoxDriver box(directory.path(), Clock::duration::zero());
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  test_support::StandardStreams streams;
  streams.errorsDescriptor = ends[1];
  test_support::ChildProcess program({(directory.path() / "vardenkol-audio-control").string()},
                                     ProgramEnvironment(*server), streams);
  // As logger or tee ending: every journal line from here on meets a pipe with no reader.
  ::close(ends[0]);
  ::close(ends[1]);
  ASSERT_TRUE(TheTestRunReachesItsLastChannel(recording)) << "the test run's lines ended it";
  ASSERT_TRUE(box.waitConnected(20s)) << box.received();
  ASSERT_TRUE(box.sendMask(0x01));
  EXPECT_GE(WaitForStarts(recording, 9, 5s).size(), 9u) << "a sensor after the lines";
  EXPECT_EQ(program.stop(SIGTERM, 5s), 0);
}

}  // namespace
}  // namespace e2e
