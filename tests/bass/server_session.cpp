/*
 * Runs each test against a private sound server and checks what reaches that server's sink. SetUp
 * starts the server, points this process at it and only then calls BASS_Init, so the library meets
 * that server when it opens its output; TearDown undoes this with the library first.
 * expect_each_speaker_alone gives every speaker a pitch of its own, records the sink while all of
 * them play, and compares the pitches' levels on each sink channel.
 */
#include "server_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "bass.h"
#include "bass/linux/alsa_output.h"
#include "bass_report.h"
#include "capture_session.h"
#include "sink_recording.h"
#include "speaker_flags.h"
#include "wait_until.h"

namespace bass_test {

std::vector<ServerOutput> server_outputs() {
  return {{test_pulse::pulseaudio, "PulseAudio"},
          {test_pulse::pulseaudio, "ALSA", true},
          {test_pulse::pipewire, "PipeWire"},
          {test_pulse::pipewire, "ALSA", true}};
}

void PrintTo(const ServerOutput& case_, std::ostream* out) {
  *out << case_.server.name << " through " << case_.output;
}

// gtest wants unique names of letters, digits and underscores. ALSA occurs under both servers, so
// the output alone would not do.
std::string name_of(const testing::TestParamInfo<ServerOutput>& info) {
  return std::string(info.param.server.name) + "_" + info.param.output;
}

void ServerSession::SetUp() {
  if (!GetParam().server.installed()) {
    // The skip returns from SetUp and the test body does not run, but TearDown still does, with
    // server and opener empty.
    GTEST_SKIP() << GetParam().server.name << " is not installed";
  }
  server = GetParam().server.start();
  environment.emplace(server->use_in_this_process());
  // Must be in place before BASS_Init, which opens the output.
  if (GetParam().alsa_forced) opener.emplace(bass::open_alsa_output);
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
  BASS_OUTPUT_REPORT report{};
  ASSERT_EQ(BASS_OutputReport(&report), 1);
  // Without this check a fallback to another output would pass as a test of this one.
  ASSERT_STREQ(report.output, GetParam().output) << "the library chose another output";
}

namespace {

// Each channel plays its own pitch, so every sink channel shows whose sound it carries.
double pitch_of(std::size_t channel) {
  // Channel 0 gets 300 Hz, channel 1 450 Hz and channel 7 1350 Hz.
  return 300.0 + 150.0 * static_cast<double>(channel);
}

}  // namespace

void expect_each_speaker_alone(const test_pulse::SoundServer& server,
                               const test_support::TemporaryDirectory& dir) {
  std::vector<std::uint32_t> handles;
  for (std::size_t channel = 0; channel < channel_speakers.size(); ++channel) {
    const std::string path =
        write_sound(dir.file(std::to_string(channel) + ".wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1,
                    48000, tone(pitch_of(channel), 48000, 24000, 0.5F));
    handles.push_back(BASS_StreamCreateFile(0, path.c_str(), 0, 0, channel_speakers[channel].flag));
    ASSERT_NE(handles.back(), 0U) << BASS_ErrorGetCode();
  }
  // Recording starts before the first play, so no tone's beginning is missed.
  test_pulse::SinkRecording recording(server);
  for (std::uint32_t handle : handles) ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  for (std::uint32_t handle : handles) ASSERT_TRUE(wait_until_ended(handle));
  // The device's buffer and parec's latency: wait until the recording has every tone's end.
  const auto all_ended = [&] {
    const std::vector<float> frames = recording.frames();
    return std::all_of(channel_speakers.begin(), channel_speakers.end(), [&](const auto& speaker) {
      const std::vector<float> samples =
          test_pulse::sink_channel(frames, test_pulse::sink_channel_named(speaker.name));
      const auto last = std::find_if(samples.rbegin(), samples.rend(),
                                     [](float sample) { return std::abs(sample) > 1e-2F; });
      // Counts the quiet samples at the end: more than 4800, 100 ms at 48 kHz, means the tone is
      // over. A channel with no loud sample yet has not ended but not begun.
      return last != samples.rend() && last - samples.rbegin() > 4800;
    });
  };
  ASSERT_TRUE(test_support::WaitUntil(all_ended)) << "the monitor never heard every tone end";
  const std::vector<float> frames = recording.frames();

  for (std::size_t channel = 0; channel < channel_speakers.size(); ++channel) {
    const std::size_t sink = test_pulse::sink_channel_named(channel_speakers[channel].name);
    const std::vector<float> heard = sounding_part(test_pulse::sink_channel(frames, sink), 1e-2F);
    // Each tone is 24000 frames long, so up to 4000 may be lost at its edges.
    ASSERT_GT(heard.size(), 20000U) << channel_speakers[channel].name << " is silent";
    const double own = median_level_at(heard, pitch_of(channel));
    for (std::size_t other = 0; other < channel_speakers.size(); ++other) {
      if (other == channel) continue;
      EXPECT_LT(median_level_at(heard, pitch_of(other)), own / 1000)
          << "channel " << other << " is heard on " << channel_speakers[channel].name;
    }
  }
}

void ServerSession::TearDown() {
  // The library lets go of its output while the server still runs.
  BASS_Free();
  opener.reset();
  server.reset();
}

}  // namespace bass_test
