// The WASAPI output at rest, under wine on a private PulseAudio server (with-pulse-sink): once
// the mixer has sounded nothing for half a second it asks for no frames until it is woken, a
// start from there is heard whole on its speaker, and a device lost meanwhile is told once.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "bass/windows/wasapi_output.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "tone_levels.h"
#include "wait_until.h"
#include "wav_files.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

// A mixer that sounds while told to and counts what the output asks of it.
class CountingMixer final : public bass::Renderer {
 public:
  void render(float* interleaved, std::size_t frames) override {
    std::fill_n(interleaved, frames * 8, 0.0F);
    renders.fetch_add(1);
  }
  void underrun() override {}
  void device_lost() override { losses.fetch_add(1); }
  void placed(const bass::SinkPlace& /*place*/) override {}
  bool sounded() override { return sounding.load(); }
  void rest(std::shared_ptr<bass::Waker> waker) override {
    const std::lock_guard lock(mutex_);
    waker_ = std::move(waker);
    rests.fetch_add(1);
  }

  // A start: sounding from the next render on.
  void start() {
    sounding.store(true);
    const std::lock_guard lock(mutex_);
    if (waker_) std::exchange(waker_, nullptr)->wake();
  }
  // How many renders the output asks for in a second.
  int renders_in_a_second() {
    const int before = renders.load();
    std::this_thread::sleep_for(1s);
    return renders.load() - before;
  }

  std::atomic<int> renders{0};
  std::atomic<int> rests{0};
  std::atomic<bool> sounding{true};
  std::atomic<int> losses{0};

 private:
  std::mutex mutex_;
  std::shared_ptr<bass::Waker> waker_;
};

TEST(WasapiRest, AQuietOutputAsksForNothingUntilAStartWakesItAgainAndAgain) {
  bass::OpenedOutput opened = bass::open_wasapi_output(48000, 8);
  ASSERT_NE(opened.output, nullptr) << "error " << opened.error;
  auto mixer = std::make_shared<CountingMixer>();
  opened.output->start(mixer);
  // 375 periods a second at 48 kHz; far fewer would be a stream that stalls.
  const int playing = mixer->renders_in_a_second();
  EXPECT_GT(playing, 200);
  EXPECT_EQ(mixer->rests.load(), 0) << "at rest while it sounds";

  for (int rest = 1; rest <= 2; ++rest) {
    mixer->sounding.store(false);
    ASSERT_TRUE(test_support::WaitUntil([&] { return mixer->rests.load() == rest; }, 3s))
        << "the output never rests";
    EXPECT_EQ(mixer->renders_in_a_second(), 0) << "asked for frames at rest";
    mixer->start();
    EXPECT_GT(mixer->renders_in_a_second(), playing / 2) << "not woken by the start";
  }
  EXPECT_EQ(mixer->losses.load(), 0);
  opened.output.reset();
}

// The frames the sink has played so far, in its own order of channels.
std::vector<float> sink_channel(std::size_t channel) {
  const char* path = std::getenv("SINK_RECORDING");
  std::ifstream recording(path == nullptr ? "" : path, std::ios::binary);
  std::vector<float> frames;
  for (float frame[8]; recording.read(reinterpret_cast<char*>(frame), sizeof frame);) {
    frames.push_back(frame[channel]);
  }
  return frames;
}

TEST(WasapiRest, AStartFromRestIsHeardWholeOnItsSpeakerAlone) {
  if (std::getenv("SINK_RECORDING") == nullptr) GTEST_SKIP() << "no sink is recorded";
  test_support::TemporaryDirectory dir;
  const ChannelSpeaker& speaker = channel_speakers[6];  // side-right
  const std::string path = write_sound(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1,
                                       48000, tone(1000, 48000, 24000, 0.5F));
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, speaker.flag);
  ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  std::this_thread::sleep_for(1500ms);  // opened, then at rest after half a second of silence

  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1) << BASS_ErrorGetCode();
  EXPECT_TRUE(test_support::WaitUntil(
      [&] {
        return sounding_part(sink_channel(speaker.slot_in_server_order), 1e-2F).size() >= 23000;
      },
      10s, 20ms))
      << "the start from the rest is cut short";
  for (std::size_t channel = 0; channel < 8; ++channel) {
    if (channel == static_cast<std::size_t>(speaker.slot_in_server_order)) continue;
    EXPECT_TRUE(sounding_part(sink_channel(channel), 1e-2F).empty())
        << "sink channel " << channel << " carries sound";
  }
  EXPECT_EQ(BASS_Free(), 1);
}

// Last: the server does not come back.
TEST(WasapiRest, ADeviceLostAtRestIsToldOnce) {
  const char* stop_server = std::getenv("SERVER_STOP");
  if (stop_server == nullptr) GTEST_SKIP() << "no server to stop";
  bass::OpenedOutput opened = bass::open_wasapi_output(48000, 8);
  ASSERT_NE(opened.output, nullptr) << "error " << opened.error;
  auto mixer = std::make_shared<CountingMixer>();
  mixer->sounding.store(false);
  opened.output->start(mixer);
  ASSERT_TRUE(test_support::WaitUntil([&] { return mixer->rests.load() == 1; }, 3s));

  std::ofstream{stop_server};
  EXPECT_TRUE(test_support::WaitUntil([&] { return mixer->losses.load() > 0; }, 5s))
      << "the loss was never noticed";
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(mixer->losses.load(), 1);
  opened.output.reset();
}

}  // namespace
}  // namespace bass_test
