// The outputs of the library's own on PipeWire and PulseAudio follow the 7.1 sink: chosen
// over a default without the 7.1 speakers, kept there when the default changes, back on it
// once it returns after going away beside a stereo sink; with no sink at all the output is
// lost and back. On PipeWire with the session manager gone, the stream that nobody drives is
// given up and opened again.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "bass.h"
#include "bass_report.h"
#include "capture_session.h"
#include "environment.h"
#include "pipewire_server.h"
#include "server_session.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

BASS_OUTPUT_REPORT report() {
  BASS_OUTPUT_REPORT state{};
  EXPECT_EQ(BASS_OutputReport(&state), 1);
  return state;
}

// Waits until the output plays on `sink`; false if it does not within `within`.
bool plays_on(const std::string& sink, std::chrono::milliseconds within = patience) {
  return test_support::WaitUntil([&] { return report().sink == sink; }, within, 10ms);
}

struct ServerCase {
  test_pulse::SoundServerKind server;
  const char* output;  // as BASS_OutputReport names it
};

void PrintTo(const ServerCase& case_, std::ostream* out) {
  *out << case_.server.name;
}

class SinkFollow : public testing::TestWithParam<ServerCase> {
 protected:
  void SetUp() override {
    if (!GetParam().server.installed()) {
      GTEST_SKIP() << GetParam().server.name << " is not installed";
    }
    server = GetParam().server.start();
    environment.emplace(server->use_in_this_process());
  }
  void TearDown() override {
    BASS_Free();
    environment.reset();
    server.reset();
  }

  void init() {
    ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
    ASSERT_STREQ(report().output, GetParam().output);
  }
  // A tone that plays on through the whole test.
  std::uint32_t play_long() {
    const std::string path = write_sound(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                         48000, tone(440, 48000, 48000 * 30, 0.2F));
    const std::uint32_t handle =
        BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_PAIR_FRONT | BASS_MEMBER_LEFT);
    EXPECT_EQ(BASS_ChannelPlay(handle, 0), 1) << BASS_ErrorGetCode();
    return handle;
  }

  std::unique_ptr<test_pulse::SoundServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  test_support::TemporaryDirectory dir;
};

TEST_P(SinkFollow, TheSevenOneSinkGoneBesideAStereoSinkTakesTheSoundBackOnItsReturn) {
  server->add_stereo_sink("stereo");
  ASSERT_NO_FATAL_FAILURE(init());
  ASSERT_TRUE(plays_on(test_pulse::sink_name));
  EXPECT_EQ(report().sink_seven_one, 1);
  const std::uint32_t handle = play_long();

  server->remove_sink(test_pulse::sink_name);
  ASSERT_TRUE(plays_on("stereo")) << "the server put the sound nowhere";
  EXPECT_EQ(report().sink_seven_one, 0);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1U) << "a move is no loss";

  server->make_speakers_again();
  EXPECT_TRUE(plays_on(test_pulse::sink_name, 3s)) << "not back within 3 s of the return";
  EXPECT_EQ(report().sink_seven_one, 1);
  ASSERT_TRUE(plays_on(test_pulse::sink_name));
  EXPECT_EQ(BASS_StreamFree(handle), 1);
  expect_each_speaker_alone(*server, dir);
}

TEST_P(SinkFollow, ADefaultWithoutTheSpeakersNeverTakesTheSound) {
  server->add_stereo_sink("stereo");
  server->set_default_sink("stereo");
  ASSERT_NO_FATAL_FAILURE(init());
  ASSERT_TRUE(plays_on(test_pulse::sink_name)) << "opened on the default";
  EXPECT_EQ(report().sink_default, 0);

  server->set_default_sink(test_pulse::sink_name);
  ASSERT_TRUE(test_support::WaitUntil([] { return report().sink_default == 1; }));
  const std::uint32_t handle = play_long();
  server->set_default_sink("stereo");
  ASSERT_TRUE(test_support::WaitUntil([] { return report().sink_default == 0; }));
  std::this_thread::sleep_for(500ms);  // the session manager's time to move it, were it to
  EXPECT_EQ(std::string(report().sink), test_pulse::sink_name);
  EXPECT_EQ(BASS_StreamFree(handle), 1);
  expect_each_speaker_alone(*server, dir);
}

TEST_P(SinkFollow, WithNoSinkAtAllTheOutputIsLostThenBack) {
  ASSERT_NO_FATAL_FAILURE(init());
  const std::uint32_t handle = play_long();
  server->remove_sink(test_pulse::sink_name);
  ASSERT_TRUE(test_support::WaitUntil([] { return report().device_open == 0; }, patience));
  EXPECT_TRUE(wait_until_ended(handle)) << "plays into nothing";

  server->make_speakers_again();
  ASSERT_TRUE(test_support::WaitUntil([] { return report().device_open == 1; }, patience));
  ASSERT_TRUE(plays_on(test_pulse::sink_name));
  expect_each_speaker_alone(*server, dir);
}

INSTANTIATE_TEST_SUITE_P(Servers, SinkFollow,
                         testing::Values(ServerCase{test_pulse::pipewire, "PipeWire"},
                                         ServerCase{test_pulse::pulseaudio, "PulseAudio"}),
                         [](const auto& info) { return std::string(info.param.server.name); });

using SessionManagerGone = SinkFollow;

// A session manager started again here links no stream, ours or another's, so the server is
// started anew to show the output opened again.
TEST_P(SessionManagerGone, AStreamThatNobodyDrivesIsToldAndOpenedAgain) {
  ASSERT_NO_FATAL_FAILURE(init());
  const std::uint32_t handle = play_long();
  dynamic_cast<test_pulse::PipeWireServer&>(*server).stop_session_manager();
  ASSERT_TRUE(wait_until_ended(handle));
  EXPECT_EQ(report().silent_reopens, 1U);
  EXPECT_GE(report().last_stall_ms, 2000U);
  EXPECT_LT(report().last_stall_ms, 3000U) << "given up late";

  server->stop();
  server->start();
  ASSERT_TRUE(test_support::WaitUntil([] { return report().device_open == 1; }, patience));
  // The reopen runs while the server comes back: ALSA's default device may open through its
  // plugin after PipeWire's own turn found no server.
  EXPECT_STREQ(report().output, "PipeWire");
  ASSERT_TRUE(plays_on(test_pulse::sink_name));
  expect_each_speaker_alone(*server, dir);
  EXPECT_EQ(report().silent_reopens, 1U) << "told again with nothing playing";
}

INSTANTIATE_TEST_SUITE_P(PipeWire, SessionManagerGone,
                         testing::Values(ServerCase{test_pulse::pipewire, "PipeWire"}),
                         [](const auto& info) { return std::string(info.param.server.name); });

}  // namespace
}  // namespace bass_test
