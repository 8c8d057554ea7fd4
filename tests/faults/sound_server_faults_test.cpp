// The sound server stops while all eight channels play, and comes back: the controller on the
// real bass.dll, on a private sound server reached by the library's own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "audio/bass_library.h"
#include "controller_fixture.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "wait_until.h"
#include "wav_files.h"

namespace vardenkol::testing {
namespace {

using namespace std::chrono_literals;

// Far above how long the output takes to notice, so a loaded machine cannot fail the test.
constexpr auto kPatience = 30s;
// Fast ticks at about the real pace, so the library's threads get their time.
constexpr auto kTick = 50ms;

std::size_t loudSamples(const std::vector<float>& samples) {
  return static_cast<std::size_t>(
      std::count_if(samples.begin(), samples.end(), [](float s) { return std::abs(s) > 1e-2F; }));
}

class SoundServerGone : public ControllerTest,
                        public ::testing::WithParamInterface<test_pulse::SoundServerKind> {
 protected:
  void SetUp() override {
    if (!GetParam().installed()) GTEST_SKIP() << GetParam().name << " is not installed";
    server = GetParam().start();
    environment.emplace(server->use_in_this_process());
    std::filesystem::remove(directory / "bass.dll");
    std::filesystem::copy_file(VARDENKOL_BASS_DLL, directory / "bass.dll");
    std::vector<std::string> sounds;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const auto path = (directory / ("tone" + std::to_string(channel) + ".wav")).string();
      bass_test::write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                             bass_test::tone(440, 48000, 48000 * 30, 0.1F));
      sounds.push_back(path);
    }
    settings.fields = sounds;
  }

  // Runs fast ticks until `done` holds; false when it never does.
  bool tickUntil(const std::function<bool()>& done) {
    return test_support::WaitUntil(
        [&] {
          real.Timer1_Timer();
          return done();
        },
        kPatience, kTick);
  }

  // Stops the server while every channel plays, and waits until the channels have ended.
  void loseTheServerWhileAllPlay() {
    ASSERT_NO_THROW(real.Form_Load());
    ASSERT_TRUE(real.initialised()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    port.incoming = "Yes";
    real.Timer2_Timer();
    ASSERT_TRUE(real.link().ExtHW());
    port.incoming = "X\xFF";
    real.Timer1_Timer();  // the test run starts channel 0, the frame the others
    for (int channel = 0; channel < kChannelCount; ++channel) {
      ASSERT_TRUE(real.channels().IsPlaying(static_cast<std::int16_t>(channel))) << channel;
    }
    server->stop();
    ASSERT_TRUE(tickUntil([this] { return !anyPlaying(); }))
        << "the channels still play without a sound server";
    // The test run goes past the channels it cannot start, so that none starts on the return.
    ASSERT_TRUE(tickUntil([this] { return real.testRun().Running(); }));
  }

  bool anyPlaying() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
      if (real.channels().IsPlaying(static_cast<std::int16_t>(channel))) return true;
    }
    return false;
  }

  std::unique_ptr<test_pulse::SoundServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  BassLibrary bass;
  Controller real{directory.string(),
                  Platform{window, boxes, dialog, port, bass, settings, events, exit}};
};

TEST_P(SoundServerGone, ChannelsEndAndTheProgramGoesOnWithoutABox) {
  ASSERT_NO_FATAL_FAILURE(loseTheServerWhileAllPlay());
  real.Timer1_Timer();
  // The sounds count as ended. Channel 0 played for the test run when the frame came, so its
  // square kept the free sensor's side.
  EXPECT_EQ(window.sensors[0], kGreen);
  for (int channel = 1; channel < kChannelCount; ++channel) {
    EXPECT_EQ(window.sensors[channel], kRed) << channel;
  }

  // Sensors and Test buttons still answer, but nothing plays while the server is away.
  port.incoming = "X\x01";
  real.Timer1_Timer();
  real.Command1_Click(1);
  EXPECT_FALSE(real.channels().IsPlaying(0));
  EXPECT_FALSE(real.channels().IsPlaying(1));
  real.Timer1_Timer();
  EXPECT_EQ(window.sensors[0], kRed);
  EXPECT_TRUE(boxes.shown.empty());

  // The window still closes: freeing the library does not wait for the lost device.
  EXPECT_THROW(real.Form_Unload(), ProgramEnded);
}

TEST_P(SoundServerGone, AfterTheServerReturnsATestButtonIsHeardOnItsSpeaker) {
  ASSERT_NO_FATAL_FAILURE(loseTheServerWhileAllPlay());
  server->start();
  test_pulse::SinkRecording recording(*server);
  // Channel 7's Test button: the side right speaker, a slot that a wrong map misplaces.
  constexpr int channel = 6;
  ASSERT_TRUE(tickUntil([&] {
    real.Command1_Click(channel);
    return real.channels().IsPlaying(channel);
  })) << "the library never had the device again";
  for (int other = 0; other < kChannelCount; ++other) {
    if (other != channel) {
      EXPECT_FALSE(real.channels().IsPlaying(static_cast<std::int16_t>(other)))
          << "what played went on";
    }
  }
  // Until the sound has passed the device's and the recorder's buffers.
  const std::size_t side_right = 7;
  EXPECT_TRUE(tickUntil([&] { return loudSamples(recording.channel(side_right)) > 4800; }));
  const std::vector<float> frames = recording.frames();
  for (std::size_t sink = 0; sink < test_pulse::sink_channels.size(); ++sink) {
    const std::size_t loud = loudSamples(test_pulse::sink_channel(frames, sink));
    if (sink == side_right) {
      EXPECT_GT(loud, 4800U) << "side right is silent";
    } else {
      EXPECT_EQ(loud, 0U) << test_pulse::sink_channels[sink] << " carries sound";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SoundServerGone,
                         ::testing::Values(test_pulse::pulseaudio, test_pulse::pipewire),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vardenkol::testing
