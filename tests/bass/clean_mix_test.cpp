// Samples no speaker should get, in float WAV files that hold NaN, infinities and a peak of 50:
// at the server's sink every sample is finite and within full scale, and a bad stream leaves
// a good one on the same speaker as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bass.h"
#include "capture_session.h"
#include "server_session.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "wait_until.h"

namespace bass_test {
namespace {

constexpr std::uint32_t front_left = 0x11000000;
constexpr std::uint32_t front_right = 0x21000000;
constexpr std::uint32_t rear_left = 0x12000000;
constexpr std::size_t sink_front_left = 0;
constexpr std::size_t sink_front_right = 1;
constexpr double good_pitch = 660;

// Half a second of NaN and infinities, then half a second of a tone that peaks at 50.
std::vector<float> bad_samples(int rate) {
  const auto half = static_cast<std::size_t>(rate / 2);
  std::vector<float> samples;
  const float non_finite[] = {std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()};
  for (std::size_t i = 0; i < half; ++i) samples.push_back(non_finite[i % 3]);
  const std::vector<float> loud = tone(440, rate, half, 50.0F);
  samples.insert(samples.end(), loud.begin(), loud.end());
  return samples;
}

class CleanMix : public ServerSession {
 protected:
  std::uint32_t create(const std::string& path, std::uint32_t flag) {
    const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, flag);
    EXPECT_NE(handle, 0U) << BASS_ErrorGetCode();
    return handle;
  }
};

TEST_P(CleanMix, NoSampleAtTheSinkIsNonFiniteOrBeyondFullScale) {
  constexpr int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  const std::string good =
      write_sound(dir.file("good.wav"), format, 1, 48000, tone(good_pitch, 48000, 48000, 0.25F));
  // One at the device's rate, one through the resampler.
  const std::vector<std::uint32_t> handles{
      create(write_sound(dir.file("bad48.wav"), format, 1, 48000, bad_samples(48000)), front_left),
      create(write_sound(dir.file("bad44.wav"), format, 1, 44100, bad_samples(44100)), rear_left),
      create(good, front_left), create(good, front_right)};
  test_pulse::SinkRecording recording(*server);
  for (std::uint32_t handle : handles) ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  for (std::uint32_t handle : handles) ASSERT_TRUE(wait_until_ended(handle));
  // Until the sink has had the whole second and a little silence after it.
  const auto heard_to_the_end = [&] {
    const std::vector<float> right = recording.channel(sink_front_right);
    const auto last = std::find_if(right.rbegin(), right.rend(),
                                   [](float sample) { return std::abs(sample) > 1e-2F; });
    return last != right.rend() && last - right.rbegin() > 4800;
  };
  ASSERT_TRUE(test_support::WaitUntil(heard_to_the_end));
  const std::vector<float> frames = recording.frames();

  const auto unfit = std::count_if(frames.begin(), frames.end(), [](float sample) {
    return !std::isfinite(sample) || std::abs(sample) > 1.0F;
  });
  EXPECT_EQ(unfit, 0) << "samples at the sink that are not finite or beyond full scale";

  // While the bad stream beside it plays NaN and infinities, the good one is heard as alone.
  const std::vector<float> left = sounding_part(recording.channel(sink_front_left), 1e-2F);
  const std::vector<float> right = sounding_part(recording.channel(sink_front_right), 1e-2F);
  ASSERT_GT(left.size(), 24000U) << "front left is silent";
  ASSERT_GT(right.size(), 24000U) << "front right is silent";
  const std::vector<float> left_first(left.begin(), left.begin() + 19200);
  const std::vector<float> right_first(right.begin(), right.begin() + 19200);
  EXPECT_NEAR(level_at(left_first, good_pitch), level_at(right_first, good_pitch), 0.01);
}

INSTANTIATE_TEST_SUITE_P(Servers, CleanMix, testing::ValuesIn(server_outputs()), name_of);

}  // namespace
}  // namespace bass_test
