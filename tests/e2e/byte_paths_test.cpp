// A program directory whose name holds a byte that is not valid UTF-8 (0xE9, an é in
// Latin-1): the program finds bass.dll and settings.dat there, plays the sounds stored there
// and reaches the interface through the com1 link there.

#include <gtest/gtest.h>

#include "box_driver.h"
#include "program_directory.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "tones.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

TEST(ByteNamedProgramDirectory, StartsNormally) {
  if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
  const auto server = test_pulse::pulseaudio.start();
  test_pulse::SinkRecording recording(*server);
  const ProgramDirectory directory(0.2, "vardenkol-caf\xE9");
  BoxDriver box(directory.path(), Clock::duration::zero());
  RunningProgram program(directory, *server);

  const std::vector<HeardSound> sounds = WaitForSounds(recording, 8, 20s);
  ASSERT_GE(sounds.size(), 8u) << Describe(sounds) << program.errors();
  for (std::size_t at = 0; at < 8; ++at) {
    EXPECT_EQ(sounds[at].channel, static_cast<int>(at)) << Describe(sounds);
    EXPECT_EQ(sounds[at].sinkChannel, SinkChannelOf(static_cast<int>(at))) << Describe(sounds);
  }
  EXPECT_TRUE(box.waitConnected(20s)) << "heard: " << box.received() << program.errors();
  EXPECT_TRUE(program.running()) << program.errors();
}

}  // namespace
}  // namespace e2e
