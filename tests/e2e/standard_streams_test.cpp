// The program started as a careless or hostile environment starts it: without some of its
// standard descriptors.

#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_directory.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "tones.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

test_support::Environment ProgramEnvironment(const test_pulse::SoundServer& server) {
  test_support::Environment environment = server.environment();
  environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  return environment;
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
  // streams has stopped itself long before.
  const auto sounds = WaitForSounds(recording, 8, 20s);
  EXPECT_EQ(sounds.size(), 8u) << Describe(sounds);
  ASSERT_TRUE(program.running()) << "exit status " << program.exitStatus().value_or(-1);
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

}  // namespace
}  // namespace e2e
