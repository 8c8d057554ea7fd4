// A sound server that stops answering while the library plays on it (SIGSTOP, as in a hung
// desktop session), on each of the library's ways to it: freeing the library still returns at
// once, and only a thread held up inside the server's plugin may stay behind.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

#include "bass.h"
#include "capture_session.h"
#include "frozen_server.h"
#include "library_threads.h"
#include "server_session.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

// Set up on the case's server and output, the library initialised.
class ServerFrozen : public ServerSession {
 protected:
  // Plays a long tone on every speaker.
  void play_everywhere() {
    const std::string path = write_sound(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                         48000, tone(440, 48000, 48000 * 30, 0.2F));
    for (const auto& speaker : channel_speakers) {
      const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, speaker.flag);
      ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
      ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1) << BASS_ErrorGetCode();
    }
  }
};

TEST_P(ServerFrozen, FreeReturnsWithinASecondAndTheLibraryWorksOnceItAnswersAgain) {
  ASSERT_NO_FATAL_FAILURE(play_everywhere());
  {
    test_pulse::FrozenServer frozen(*server);
    // Well before the output would take the server for gone.
    ASSERT_TRUE(test_pulse::output_held_up(getpid()));
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(BASS_Free(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    const std::vector<std::string> left = library_threads();
    EXPECT_LE(left.size(), 1U);
    EXPECT_EQ(std::count(left.begin(), left.end(), "bass-output"),
              static_cast<std::ptrdiff_t>(left.size()))
        << "only a thread inside the server's plugin may stay";
  }
  // The thread left behind lets go of the device, and a new one plays.
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
  ASSERT_NO_FATAL_FAILURE(play_everywhere());
  EXPECT_EQ(BASS_Free(), 1);
  EXPECT_TRUE(test_support::WaitUntil([] { return library_threads().empty(); }, patience));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerFrozen, testing::ValuesIn(server_outputs()), name_of);

}  // namespace
}  // namespace bass_test
