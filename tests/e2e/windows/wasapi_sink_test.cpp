// The Windows bass.dll on WASAPI, run under wine with its PulseAudio driver against a private
// PulseAudio server's 7.1 null sink, heard at the sink's monitor. One player (one wine prefix)
// serves the whole suite, which is why the cases run in this order and each ends with
// BASS_Free and a running server.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bass.h"
#include "frozen_server.h"
#include "pulse_server.h"
#include "sink_recording.h"
#include "speaker_flags.h"
#include "suite_session.h"
#include "temporary_directory.h"
#include "tone_levels.h"
#include "wait_until.h"
#include "wav_files.h"
#include "windows_player.h"

namespace {

using namespace std::chrono_literals;
using bass_test::channel_speakers;
using bass_test::median_level_at;
using bass_test::sounding_part;
using bass_test::tone_above_neighbours_at;
using bass_test::window_20_ms;
using bass_test::without_gaps;
using test_windows::WindowsPlayer;

// The device is reopened about once a second, after wine's driver has found the server again.
constexpr auto back_patience = 20s;

// The words of an answer after its command's name.
std::vector<std::string> words_of(const std::string& answer) {
  std::istringstream text(answer);
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  if (!words.empty()) words.erase(words.begin());
  return words;
}

// On a 50 Hz grid, which the short windows hold whole cycles of.
double pitch_of(std::size_t channel) {
  return 300.0 + 150.0 * static_cast<double>(channel);
}

class WasapiSink : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    suite.begin(
        [](test_pulse::PulseServer& server) { return std::make_unique<WindowsPlayer>(server); });
  }
  static void TearDownTestSuite() { suite.end(); }

  void SetUp() override { suite.require(); }
  // The next case finds the library free and the server running, whatever this one left.
  void TearDown() override {
    if (!suite.started()) return;
    ask("free");
    if (server_stopped) start_server();
  }

  void stop_server() {
    suite.server().stop();
    server_stopped = true;
  }
  void start_server() {
    suite.server().start();
    server_stopped = false;
  }

  static std::vector<std::string> ask(const std::string& command) {
    return words_of(suite.session().ask(command));
  }
  std::string sound(const std::string& name, double pitch, std::size_t frames) {
    return WindowsPlayer::windows_path(
        bass_test::write_sound(dir.file(name), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000,
                               bass_test::tone(pitch, 48000, frames, 0.5F)));
  }
  // Waits until the stream has played to its end.
  static bool ended(const std::string& handle) {
    return test_support::WaitUntil([&] { return ask("active " + handle)[0] == "0"; }, 20s, 20ms);
  }
  // Waits until the recording holds a sound of at least `frames` on the sink's channel.
  static bool heard(const test_pulse::SinkRecording& recording, std::size_t channel,
                    std::size_t frames) {
    return test_support::WaitUntil(
        [&] { return sounding_part(recording.channel(channel), 1e-2F).size() >= frames; }, 20s,
        20ms);
  }

  static test_windows::SuiteSession suite;
  test_support::TemporaryDirectory dir;
  bool server_stopped = false;
};

test_windows::SuiteSession WasapiSink::suite;

TEST_F(WasapiSink, EachFlagIsHeardOnItsSpeakerOnly) {
  constexpr std::size_t kToneFrames = 24000;
  ASSERT_EQ(ask("init " + std::to_string(BASS_INIT_SEVEN_ONE))[0], "1");
  std::vector<std::string> handles;
  for (std::size_t channel = 0; channel < channel_speakers.size(); ++channel) {
    const auto created =
        ask("stream " + sound(std::to_string(channel) + ".wav", pitch_of(channel), kToneFrames) +
            " " + std::to_string(channel_speakers[channel].flag));
    ASSERT_NE(created[0], "0") << "error " << created[1];
    handles.push_back(created[0]);
  }
  test_pulse::SinkRecording recording(suite.server());
  for (const std::string& handle : handles) ASSERT_EQ(ask("start " + handle)[0], "1");
  for (const std::string& handle : handles) ASSERT_TRUE(ended(handle));
  // What each speaker played, without the silence that wine's driver puts in under load.
  const auto played = [&](std::size_t channel) {
    return without_gaps(sounding_part(
        recording.channel(test_pulse::sink_channel_named(channel_speakers[channel].name)), 1e-2F));
  };
  for (std::size_t channel = 0; channel < channel_speakers.size(); ++channel) {
    EXPECT_TRUE(test_support::WaitUntil(
        [&] { return played(channel).size() >= kToneFrames * 3 / 4; }, 20s, 20ms))
        << channel_speakers[channel].name << " played " << played(channel).size() << " frames";
  }
  for (std::size_t channel = 0; channel < channel_speakers.size(); ++channel) {
    const std::vector<float> on_speaker = played(channel);
    // Half a 0.5 tone's amplitude, throughout. Short windows: under load wine also drops
    // stretches, and the tone jumps there.
    const double own = median_level_at(on_speaker, pitch_of(channel), window_20_ms);
    EXPECT_GT(own, 0.2) << channel_speakers[channel].name;
    // Below -40 dB: Debian 13's wine lays a floor of about -56 dB under every pitch, a jump
    // where wine dropped a stretch clicks at every pitch (its neighbours as loud as the pitch
    // itself), and a speaker that carried another channel's sound would hear its tone near
    // full level.
    for (std::size_t other = 0; other < channel_speakers.size(); ++other) {
      if (other == channel) continue;
      EXPECT_LT(tone_above_neighbours_at(on_speaker, pitch_of(other), window_20_ms), own / 100)
          << "channel " << other << " is heard on " << channel_speakers[channel].name;
    }
  }
  EXPECT_EQ(ask("free")[0], "1");
}

// Wine shows each sink of its server as an endpoint, the default one with the mix of the
// server's default sink as it was when wine started: a player of its own, started once the
// default is the stereo sink.
TEST_F(WasapiSink, TheSevenOneEndpointIsChosenOverAStereoDefault) {
  suite.server().add_stereo_sink("stereo");
  suite.server().set_default_sink("stereo");
  struct DefaultBack {
    ~DefaultBack() { suite.server().set_default_sink(test_pulse::sink_name); }
  } default_back;
  WindowsPlayer fresh(suite.server());
  const auto ask_fresh = [&](const std::string& command) { return words_of(fresh.ask(command)); };
  ASSERT_EQ(ask_fresh("init " + std::to_string(BASS_INIT_SEVEN_ONE))[0], "1");
  // Told once the output's thread runs.
  ASSERT_TRUE(test_support::WaitUntil([&] { return ask_fresh("place")[0] == "1"; }, 5s, 20ms))
      << "the output does not follow the endpoints";
  EXPECT_EQ(ask_fresh("place"), (std::vector<std::string>{"1", "1", "0"}))
      << "on an endpoint with the 7.1 speakers, not the default";
  const auto created = ask_fresh("stream " + sound("rear.wav", 440, 24000) + " " +
                                 std::to_string(BASS_PAIR_REAR | BASS_MEMBER_LEFT));
  ASSERT_NE(created[0], "0") << "error " << created[1];
  test_pulse::SinkRecording recording(suite.server());
  ASSERT_EQ(ask_fresh("start " + created[0])[0], "1");
  EXPECT_TRUE(heard(recording, test_pulse::sink_channel_named("rear-left"), 20000))
      << "the 7.1 sink never heard the sound";
  EXPECT_EQ(ask_fresh("free")[0], "1");
}

TEST_F(WasapiSink, PlaysReportsAndIsPlayingUntilTheEnd) {
  ASSERT_EQ(ask("init " + std::to_string(BASS_INIT_SEVEN_ONE))[0], "1");
  // The output's thread registers with MMCSS once it runs.
  EXPECT_TRUE(test_support::WaitUntil([] { return ask("report")[1] == "1"; }, 5s, 20ms))
      << "the output thread is not registered with MMCSS";
  EXPECT_EQ(ask("report"),
            (std::vector<std::string>{"1", "1", "WASAPI", "FL,FR,FC,LFE,RL,RR,SL,SR", "0"}))
      << "device open, MMCSS, the output, Windows's 7.1 slot order, no loss yet";
  test_pulse::SinkRecording recording(suite.server());
  const auto played = ask("play " + sound("second.wav", 440, 48000) + " " +
                          std::to_string(channel_speakers[0].flag));
  ASSERT_NE(played[0], "0") << "error " << played[1];
  EXPECT_EQ(ask("active " + played[0])[0], "1");
  EXPECT_TRUE(heard(recording, test_pulse::sink_channel_named("front-left"), 40000));
  EXPECT_TRUE(ended(played[0]));
  EXPECT_EQ(ask("active " + played[0])[0], "0");
  EXPECT_EQ(ask("free")[0], "1");
}

TEST_F(WasapiSink, ErrorCodesAreLinuxs) {
  // Stereo: two slots, so a rear speaker is none of the device's.
  ASSERT_EQ(ask("init 0")[0], "1");
  EXPECT_EQ(ask("report")[3], "FL,FR");
  EXPECT_EQ(ask("init 0"),
            (std::vector<std::string>{"0", std::to_string(BASS_ERR_ALREADY_INITIALISED)}));
  EXPECT_EQ(ask("stream " + sound("rear.wav", 440, 4800) + " " +
                std::to_string(channel_speakers[2].flag)),
            (std::vector<std::string>{"0", std::to_string(BASS_ERR_NO_SUCH_SPEAKER)}));
  EXPECT_EQ(ask("free")[0], "1");
  // No server: wine finds no render device, as Linux finds no ALSA device.
  stop_server();
  EXPECT_EQ(ask("init " + std::to_string(BASS_INIT_SEVEN_ONE)),
            (std::vector<std::string>{"0", std::to_string(BASS_ERR_NO_OUTPUT)}));
}

TEST_F(WasapiSink, SoundComesBackAfterTheServerRestarts) {
  ASSERT_EQ(ask("init " + std::to_string(BASS_INIT_SEVEN_ONE))[0], "1");
  {
    // The server goes under a stream that it plays: the tone has reached its sink.
    test_pulse::SinkRecording recording(suite.server());
    ASSERT_NE(ask("play " + sound("long.wav", 440, 48000 * 5) + " " +
                  std::to_string(channel_speakers[0].flag))[0],
              "0");
    ASSERT_TRUE(heard(recording, test_pulse::sink_channel_named("front-left"), 4800));
  }
  stop_server();
  EXPECT_TRUE(test_support::WaitUntil([] { return ask("report")[0] == "0"; }, back_patience, 50ms))
      << "the lost device was never noticed";
  start_server();
  ASSERT_TRUE(test_support::WaitUntil([] { return ask("report")[0] == "1"; }, back_patience, 50ms))
      << "the device never came back";
  EXPECT_EQ(ask("report")[4], "1") << "one loss, however often it was looked for";
  test_pulse::SinkRecording recording(suite.server());
  const auto played =
      ask("play " + sound("back.wav", 440, 24000) + " " + std::to_string(channel_speakers[0].flag));
  ASSERT_NE(played[0], "0") << "error " << played[1];
  EXPECT_TRUE(heard(recording, test_pulse::sink_channel_named("front-left"), 20000));
  EXPECT_EQ(ask("free")[0], "1");
}

TEST_F(WasapiSink, FreeEndsWithinASecond) {
  enum class Server { answering, gone, frozen };
  for (const Server state : {Server::answering, Server::frozen, Server::gone}) {
    ASSERT_EQ(ask("init " + std::to_string(BASS_INIT_SEVEN_ONE))[0], "1");
    ASSERT_NE(ask("play " + sound("long.wav", 440, 48000 * 5) + " " +
                  std::to_string(channel_speakers[0].flag))[0],
              "0");
    std::optional<test_pulse::FrozenServer> frozen;
    if (state == Server::frozen) frozen.emplace(suite.server());
    if (state == Server::gone) stop_server();
    const auto freed = ask("free");
    EXPECT_EQ(freed[0], "1");
    EXPECT_LT(std::stoi(freed[1]), 1000) << "server state " << static_cast<int>(state);
  }
}

}  // namespace
