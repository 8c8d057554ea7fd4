// Every WAV flavour libsndfile reads comes out as one mono tone at the device rate, at the
// file's pitch and length.

#include <gtest/gtest.h>

#include <cmath>

#include "bass.h"
#include "capture_session.h"

namespace bass_test {
namespace {

struct Flavour {
  const char* name;
  int format;
  int channels;
  int rate;
  int tone_channel;  // the only file channel with the tone; -1 for all of them
};

// Test names show the case's name, not its bytes.
void PrintTo(const Flavour& value, std::ostream* out) {
  *out << value.name;
}

constexpr int wav = SF_FORMAT_WAV;
constexpr Flavour flavours[] = {
    {"Unsigned8", wav | SF_FORMAT_PCM_U8, 1, 48000, -1},
    {"Pcm16", wav | SF_FORMAT_PCM_16, 1, 48000, -1},
    {"Pcm24", wav | SF_FORMAT_PCM_24, 1, 48000, -1},
    {"Pcm32", wav | SF_FORMAT_PCM_32, 1, 48000, -1},
    {"Float", wav | SF_FORMAT_FLOAT, 1, 48000, -1},
    {"Double", wav | SF_FORMAT_DOUBLE, 1, 48000, -1},
    {"ImaAdpcm", wav | SF_FORMAT_IMA_ADPCM, 1, 48000, -1},
    {"MsAdpcm", wav | SF_FORMAT_MS_ADPCM, 1, 48000, -1},
    {"ALaw", wav | SF_FORMAT_ALAW, 1, 48000, -1},
    {"MuLaw", wav | SF_FORMAT_ULAW, 1, 48000, -1},
    {"Extensible", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 2, 48000, -1},
    {"Rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 1, 48000, -1},
    {"Stereo", wav | SF_FORMAT_PCM_16, 2, 48000, -1},
    {"Rate44100", wav | SF_FORMAT_PCM_16, 1, 44100, -1},
    {"Stereo44100", wav | SF_FORMAT_PCM_16, 2, 44100, -1},
    {"Rate22050", wav | SF_FORMAT_FLOAT, 1, 22050, -1},
    {"Rate96000", wav | SF_FORMAT_PCM_24, 1, 96000, -1},
    {"SixChannelsOneSounding", SF_FORMAT_WAVEX | SF_FORMAT_PCM_16, 6, 48000, 5},
};

constexpr double seconds = 0.25;
constexpr double pitch = 1000;
constexpr float amplitude = 0.5F;
constexpr int front_right_slot = 1;

// WithParamInterface adds only the parameter; TestWithParam would bring in testing::Test a second
// time beside the one from CaptureSession.
class WavFlavour : public CaptureSession, public testing::WithParamInterface<Flavour> {};

TEST_P(WavFlavour, PlaysAsMonoToneAtDeviceRate) {
  const Flavour& flavour = GetParam();
  // The cast drops a part frame: 0.25 s at 22050 Hz is 5512.5, so 5512 frames are written.
  const auto frames = static_cast<std::size_t>(seconds * flavour.rate);
  const std::vector<float> mono = tone(pitch, flavour.rate, frames, amplitude);
  // Starts as silence, so channels the loop skips stay at zero.
  std::vector<float> interleaved(frames * flavour.channels, 0.0F);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < flavour.channels; ++channel) {
      if (flavour.tone_channel < 0 || channel == flavour.tone_channel) {
        // Samples lie frame by frame: with six channels, channel 5 of frame 2 is at 2 * 6 + 5 =
        // 17.
        interleaved[frame * flavour.channels + channel] = mono[frame];
      }
    }
  }
  const std::string path = write_sound(dir.file("sound.wav"), flavour.format, flavour.channels,
                                       flavour.rate, interleaved);

  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0x21000000);
  ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  // The slots are read only after the stream ends, so that the length check sees the whole tone.
  ASSERT_TRUE(wait_until_ended(handle));

  for (int slot = 0; slot < capture->channels(); ++slot) {
    // Exact zero, not a tolerance: a mono stream sent to one speaker must not leak into another
    // slot.
    if (slot != front_right_slot) {
      EXPECT_EQ(rms(capture->slot(slot)), 0.0) << "slot " << slot;
    }
  }
  // The capture also holds silence around the tone, which would spoil the length and the level.
  // The threshold of 0.01 stays well below the quietest case, which peaks near 0.083.
  const std::vector<float> sound = sounding_part(capture->slot(front_right_slot), 1e-2F);
  // Always 12000 frames at the device rate, whatever the file's rate; the 48 frames allowed are 1
  // ms.
  EXPECT_NEAR(static_cast<double>(sound.size()), seconds * 48000, 48) << "length in frames";
  EXPECT_NEAR(frequency_of(sound, 48000), pitch, 10);
  // The mix to mono averages the channels: a tone in all of them keeps its 0.5, while a tone in
  // one of six comes out at 0.5 / 6, about 0.083.
  const float expected_level = flavour.tone_channel < 0 ? amplitude : amplitude / flavour.channels;
  // A sine's RMS is its peak over the square root of two, so 0.5 gives about 0.354, with 0.025
  // allowed either way.
  EXPECT_NEAR(rms(sound), expected_level / std::sqrt(2.0), 0.05 * expected_level);
}

INSTANTIATE_TEST_SUITE_P(Formats, WavFlavour, testing::ValuesIn(flavours),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bass_test
