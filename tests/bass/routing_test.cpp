// Speaker routing: each flag's sound lands in the one interleaved slot that carries its
// speaker on the device, by the channel map the device reports, and in no other slot.

#include <gtest/gtest.h>

#include <string>

#include "bass.h"
#include "capture_session.h"
#include "speaker_flags.h"

namespace bass_test {
namespace {

using bass::Speaker;

// A device that reports its map in a sound server's order: FL FR FC LFE RL RR SL SR.
const std::vector<std::optional<Speaker>> server_order{
    Speaker::front_left, Speaker::front_right, Speaker::centre,    Speaker::lfe,
    Speaker::rear_left,  Speaker::rear_right,  Speaker::side_left, Speaker::side_right};

// Plays a short tone with `flag` and returns the rms of every slot.
std::vector<double> play_and_measure(test_support::TemporaryDirectory& dir, std::uint32_t flag,
                                     const bass_test::Capture& capture) {
  const std::string wav = write_sound(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                      48000, tone(440, 48000, 4800, 0.5F));
  const std::uint32_t handle = BASS_StreamCreateFile(0, wav.c_str(), 0, 0, flag);
  EXPECT_NE(handle, 0U) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 1);
  EXPECT_TRUE(wait_until_ended(handle));
  std::vector<double> levels;
  for (int slot = 0; slot < capture.channels(); ++slot) levels.push_back(rms(capture.slot(slot)));
  return levels;
}

void expect_only(const std::vector<double>& levels, int slot) {
  for (int other = 0; other < static_cast<int>(levels.size()); ++other) {
    if (other == slot) {
      EXPECT_GT(levels[other], 0.0) << "slot " << slot << " is silent";
    } else {
      EXPECT_EQ(levels[other], 0.0) << "the sound leaks into slot " << other;
    }
  }
}

// Each case is one of the program's channels.
class DeviceWithoutMap : public CaptureSession, public testing::WithParamInterface<int> {};

TEST_P(DeviceWithoutMap, PutsTheSpeakerInAlsaOrder) {
  const ChannelSpeaker& speaker = channel_speakers[GetParam()];
  expect_only(play_and_measure(dir, speaker.flag, *capture), speaker.slot_in_alsa_order);
}

class DeviceWithMap : public CaptureSession, public testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    layout = server_order;
    CaptureSession::SetUp();
  }
};

TEST_P(DeviceWithMap, PutsTheSpeakerWhereTheMapSays) {
  expect_only(play_and_measure(dir, channel_speakers[GetParam()].flag, *capture),
              channel_speakers[GetParam()].slot_in_server_order);
}

const auto speaker_name = [](const testing::TestParamInfo<int>& info) {
  std::string name = channel_speakers[info.param].name;
  std::erase(name, '-');
  return name;
};
INSTANTIATE_TEST_SUITE_P(Routing, DeviceWithoutMap, testing::Range(0, 8), speaker_name);
INSTANTIATE_TEST_SUITE_P(Routing, DeviceWithMap, testing::Range(0, 8), speaker_name);

class StereoDevice : public CaptureSession {
 protected:
  void SetUp() override {
    flags = 0;
    CaptureSession::SetUp();
  }
};

TEST_F(StereoDevice, HasOnlyTheFrontPair) {
  ASSERT_EQ(capture->channels(), 2);
  expect_only(play_and_measure(dir, 0x21000000, *capture), 1);
  const std::string wav = dir.file("tone.wav");
  for (std::uint32_t flag : {0x12000000U, 0x13000000U, 0x23000000U, 0x24000000U}) {
    EXPECT_EQ(BASS_StreamCreateFile(0, wav.c_str(), 0, 0, flag), 0U) << std::hex << flag;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_SUCH_SPEAKER);
  }
}

}  // namespace
}  // namespace bass_test
