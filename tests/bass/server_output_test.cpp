// The library on its shipped outputs, private PulseAudio and PipeWire servers with a 7.1
// null sink, recorded from its monitor; and ALSA configurations without a usable device.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bass.h"
#include "bass/linux/alsa_output.h"
#include "bass/linux/pipewire_output.h"
#include "bass/linux/pulse_output.h"
#include "bass_report.h"
#include "capture_session.h"
#include "frozen_server.h"
#include "process_state.h"
#include "server_session.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

using ServerSink = ServerSession;

TEST_P(ServerSink, EachFlagIsHeardOnItsSpeakerOnly) {
  expect_each_speaker_alone(*server, dir);
}

TEST_P(ServerSink, ServerGoneStopsStreamsAndCallsGoOn) {
  // Five seconds of sound keep the stream playing well past the moment its tone is first heard, so
  // the server stops in the middle of it.
  const std::string path = write_sound(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                       48000, tone(440, 48000, 48000 * 5, 0.5F));
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0x11000000);
  ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  {
    // The server goes under a stream that it plays: the tone has reached its sink.
    test_pulse::SinkRecording recording(*server);
    ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return !sounding_part(recording.frames(), 1e-2F).empty(); }, patience))
        << "the sink never heard the tone";
  }
  // The recording's scope has closed by now, so the recorder is gone before its server is.
  server->stop();
  EXPECT_TRUE(wait_until_ended(handle));
  // A play after the loss must be refused with an error, while the handle stays valid: freeing the
  // stream and then the library still succeeds. The fixture's TearDown calls BASS_Free once more
  // and ignores its result.
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_OUTPUT);
  EXPECT_EQ(BASS_StreamFree(handle), 1);
  EXPECT_EQ(BASS_Free(), 1);
}

// Each failed look for the device while the server is away is no further loss.
TEST_P(ServerSink, AServerStoppedAndStartedAgainIsOneLoss) {
  const auto report = [] {
    BASS_OUTPUT_REPORT state{};
    EXPECT_EQ(BASS_OutputReport(&state), 1);
    return state;
  };
  const std::string path = write_sound(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                       48000, tone(440, 48000, 48000 * 5, 0.5F));
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0x11000000);
  ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);  // a resting output might not see the server go
  EXPECT_EQ(report().devices_lost, 0U);
  server->stop();
  ASSERT_TRUE(test_support::WaitUntil([&] { return report().device_open == 0; }, patience));
  std::this_thread::sleep_for(1500ms);  // two looks for the device, both in vain
  EXPECT_EQ(report().devices_lost, 1U);
  server->start();
  ASSERT_TRUE(test_support::WaitUntil([&] { return report().device_open == 1; }, patience));
  EXPECT_EQ(report().devices_lost, 1U);
}

// A mixer that keeps up, but at every twentieth period stalls for longer than any output keeps
// ahead. A starvation that never ends is one underrun however long it lasts; these stalls each
// come after a stretch that fed the device, so each is an underrun of its own on every output,
// whether or not the device has played what came just before the stall when it is next looked at.
class StallingRenderer : public bass::Renderer {
 public:
  void render(float* interleaved, std::size_t frames) override {
    if (++renders_ % 20 == 0) std::this_thread::sleep_for(100ms);
    std::fill_n(interleaved, frames * 8, 0.25F);
  }
  void underrun() override { ++underruns; }
  void device_lost() override {}
  void placed(const bass::SinkPlace&) override {}

  // Atomic because the output reports underruns while the test thread polls the count.
  std::atomic<int> underruns{0};

 private:
  int renders_ = 0;  // the output thread's own
};

TEST_P(ServerSink, UnderrunsAreCounted) {
  // The stalling output is the server's only client of ours: the library's own output would
  // play beside it, and on a loaded machine its real-time thread would take the processor
  // from this one's.
  ASSERT_EQ(BASS_Free(), 1);
  const auto renderer = std::make_shared<StallingRenderer>();
  const std::string output = GetParam().output;
  // Opened on a thread of its own, as the library opens: the ALSA output makes the thread that
  // opens real-time for the moment of the open, which the test's own thread must never be.
  std::optional<bass::OpenedOutput> native =
      std::async(std::launch::async, [&]() -> std::optional<bass::OpenedOutput> {
        if (output == "ALSA") return bass::open_alsa_output(48000, 8);
        return output == "PipeWire" ? bass::open_pipewire_output(48000, 8)
                                    : bass::open_pulse_output(48000, 8);
      }).get();
  ASSERT_TRUE(native.has_value()) << "no " << output << " server answered";
  bass::OpenedOutput opened = std::move(*native);
  ASSERT_NE(opened.output, nullptr) << opened.error;
  opened.output->start(renderer);
  // PulseAudio holds its stream for about two seconds after each underrun before it plays on:
  // three of them take a slow machine more than the usual patience.
  EXPECT_TRUE(test_support::WaitUntil([&] { return renderer->underruns >= 3; }, 30s))
      << renderer->underruns << " underruns";
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerSink, testing::ValuesIn(server_outputs()), name_of);

// The PulseAudio stream: its buffer as the private server grants it (what a start waits
// behind), the server hung or gone at the open, and its rest while nothing plays.
class PulseStream : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_pulse::PulseServer::installed()) GTEST_SKIP() << "PulseAudio is not installed";
    server.emplace();
    environment.emplace(server->use_in_this_process());
  }

  void TearDown() override { BASS_Free(); }

  std::optional<test_pulse::PulseServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  test_support::TemporaryDirectory dir;
};

TEST_F(PulseStream, AFewSmallRequestsAreQueued) {
  bass::PulseGrant granted;
  std::optional<bass::OpenedOutput> opened = bass::open_pulse_output(48000, 8, &granted);
  ASSERT_TRUE(opened.has_value() && opened->output != nullptr);
  // Asked for 192, granted as asked.
  EXPECT_GE(granted.target, 128U);
  EXPECT_LE(granted.target, 256U);
  EXPECT_EQ(granted.request, 64U);
}

TEST_F(PulseStream, AGoneServerLeavesTheChoiceToAnotherOutputAndAFrozenOneIsNoOutput) {
  {
    const test_pulse::FrozenServer frozen(*server);
    const auto before = std::chrono::steady_clock::now();
    std::optional<bass::OpenedOutput> opened = bass::open_pulse_output(48000, 8);
    ASSERT_TRUE(opened.has_value()) << "a server that hangs is still the machine's server";
    EXPECT_EQ(opened->error, BASS_ERR_NO_OUTPUT);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  }
  server->stop();
  EXPECT_FALSE(bass::open_pulse_output(48000, 8).has_value());
}

TEST_F(PulseStream, AQuietOutputStopsWakingAndAStartWakesItOnItsSpeakerWhole) {
  const std::string path = write_sound(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1,
                                       48000, tone(1000, 48000, 24000, 0.5F));
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
  const std::uint32_t handle =
      BASS_StreamCreateFile(0, path.c_str(), 0, 0, bass_test::channel_speakers[6].flag);
  ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  // The device thread starts the output's own in the background.
  std::optional<std::filesystem::path> output;
  ASSERT_TRUE(test_support::WaitUntil([&] {
    output = test_support::ThreadNamed(getpid(), "bass-output");
    return output.has_value();
  }));
  // Asleep far longer than the server's requests come apart.
  ASSERT_TRUE(test_support::WaitUntilHeldUp(*output, 200ms, 5s)) << "the output never rests";

  test_pulse::SinkRecording recording(*server);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_until_ended(handle));
  const std::size_t side_right = test_pulse::sink_channel_named("side-right");
  ASSERT_TRUE(test_support::WaitUntil([&] {
    return sounding_part(test_pulse::sink_channel(recording.frames(), side_right), 1e-2F).size() >=
           23000;
  })) << "the start from the rest is cut short";
  const std::vector<float> frames = recording.frames();
  for (std::size_t sink = 0; sink < test_pulse::sink_channels.size(); ++sink) {
    if (sink == side_right) continue;
    EXPECT_TRUE(sounding_part(test_pulse::sink_channel(frames, sink), 1e-2F).empty())
        << test_pulse::sink_channels[sink] << " carries sound";
  }
  EXPECT_EQ(BASS_Free(), 1);
}

// Starves the server until it has deepened the target four times, renders silence for
// longer than that target holds (and shorter than the wait before a rest), then one burst of
// a steady level on the first speaker.
class DeepThenBurst : public bass::Renderer {
 public:
  static constexpr std::size_t quiet_frames = 9600;
  static constexpr std::size_t burst_frames = 4800;
  static constexpr float level = 0.5F;

  void render(float* interleaved, std::size_t frames) override {
    std::fill_n(interleaved, frames * 8, 0.0F);
    sounded_ = false;
    if (underruns < 4) {
      std::this_thread::sleep_for(50ms);
    } else if (quiet_ < quiet_frames) {
      quiet_ += frames;
    } else if (burst_left_ > 0) {
      if (burst_left_ == burst_frames) started_at.store(std::chrono::steady_clock::now());
      const std::size_t sounding = std::min(frames, burst_left_);
      for (std::size_t frame = 0; frame < sounding; ++frame) interleaved[frame * 8] = level;
      burst_left_ -= sounding;
      sounded_ = true;
    }
  }
  bool sounded() override { return sounded_; }
  void underrun() override { ++underruns; }
  void device_lost() override {}
  void placed(const bass::SinkPlace&) override {}

  std::atomic<int> underruns{0};
  std::atomic<std::chrono::steady_clock::time_point> started_at{};

 private:
  bool sounded_ = false;
  std::size_t quiet_ = 0;
  std::size_t burst_left_ = burst_frames;
};

TEST_F(PulseStream, AStartAfterSilenceWaitsBehindNoneOfADeepenedTargetAndIsHeardWhole) {
  test_pulse::SinkRecording recording(*server);
  std::optional<bass::OpenedOutput> opened = bass::open_pulse_output(48000, 8);
  ASSERT_TRUE(opened.has_value() && opened->output != nullptr);
  const auto renderer = std::make_shared<DeepThenBurst>();
  opened->output->start(renderer);
  const std::size_t front_left = test_pulse::sink_channel_named("front-left");
  ASSERT_TRUE(test_support::WaitUntil([&] {
    return sounding_part(test_pulse::sink_channel(recording.frames(), front_left), 1e-2F).size() >=
           DeepThenBurst::burst_frames;
  })) << renderer->underruns
      << " underruns; the burst never reached the sink whole";

  const std::vector<float> heard = test_pulse::sink_channel(recording.frames(), front_left);
  const auto onset = std::find_if(heard.begin(), heard.end(), [](float x) { return x > 1e-2F; });
  const auto rendered = static_cast<std::ptrdiff_t>(recording.frame_at(renderer->started_at));
  // Behind the target of sixteen times the floor it would come about 3000 frames late.
  EXPECT_LT(onset - heard.begin() - rendered, 2048);
  const std::vector<float> burst = sounding_part(heard, 1e-2F);
  EXPECT_GT(*std::min_element(burst.begin(), burst.end()), DeepThenBurst::level * 0.9F)
      << "a gap of the silence queued before it";
}

// ALSA configurations whose default device cannot play, each in a file of its own.
struct Unusable {
  // Becomes part of the test's name, where gtest accepts letters, digits and underscores.
  const char* name;
  const char* config;
};

void PrintTo(const Unusable& value, std::ostream* out) {
  *out << value.name;
}

class NoUsableDevice : public testing::TestWithParam<Unusable> {};

TEST_P(NoUsableDevice, InitFailsAsNoDriver) {
  test_support::TemporaryDirectory dir;
  const std::string config = dir.file("asound.conf");
  // The temporary stream is closed at the end of this statement, so the configuration is complete
  // on disk before BASS_Init runs.
  std::ofstream(config) << GetParam().config;
  // ALSA reads this file in place of the system's configuration, so no default device of the
  // machine slips in. The variable must be set before BASS_Init.
  const test_support::EnvironmentInPlace environment({{"ALSA_CONFIG_PATH", config}});
  EXPECT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_OUTPUT);
  // A failed initialisation leaves nothing to free, so this reports failure.
  EXPECT_EQ(BASS_Free(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Alsa, NoUsableDevice,
    testing::Values(Unusable{"NoSoundCard", "pcm.!default { type hw card 31 }\n"},
                    Unusable{"NoSoundServer",
                             "pcm.!default { type pulse server \"unix:/nonexistent\" }\n"},
                    Unusable{"NoDefaultDevice", "\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bass_test
