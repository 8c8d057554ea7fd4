// An output that stays connected but stops asking for frames (a session manager gone, a
// server frozen): a stretch of a second is counted, and two seconds while a stream plays end
// what plays and open the output again.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "bass.h"
#include "bass_report.h"
#include "capture_session.h"
#include "installed_output.h"
#include "stepped_output.h"
#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;
using bass::Speaker;

// What the test asks of the outputs it opens: whether they ask for frames now.
struct Server {
  // Written by the test's thread and read by the render thread, hence atomic.
  std::atomic<bool> asks{true};
  // Raised by the opener: 1 after BASS_Init, 2 once the output has been opened again.
  std::atomic<int> opens{0};
};

// Stands in for a device with a thread that asks for 256 frames about every 5 ms, close to real
// time at 48 kHz, where 256 frames last 5.3 ms.
class OutputOfServer final : public bass::Output {
 public:
  OutputOfServer(std::shared_ptr<Server> server, int channels)
      : server_(std::move(server)), channels_(channels) {}
  ~OutputOfServer() override {
    // Set before the join, or the loop would never end. The thread uses this object's members, so
    // it must be finished before they go.
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const char* name() const override { return "a server"; }
  std::vector<std::optional<Speaker>> layout() const override {
    const auto order = bass::default_layout(channels_);
    return {order.begin(), order.end()};
  }
  void start(std::shared_ptr<bass::Renderer> renderer) override {
    // The thread holds its own share of the renderer, which therefore lives at least as long as
    // the loop.
    thread_ = std::thread([this, renderer = std::move(renderer)] {
      std::vector<float> period(256 * static_cast<std::size_t>(channels_));
      while (!stopping_) {
        // With asks false the thread keeps running and only the calls to render stop: connected,
        // yet silent.
        if (server_->asks) renderer->render(period.data(), 256);
        std::this_thread::sleep_for(5ms);
      }
    });
  }

 private:
  std::shared_ptr<Server> server_;
  const int channels_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

BASS_OUTPUT_REPORT report() {
  BASS_OUTPUT_REPORT state{};
  EXPECT_EQ(BASS_OutputReport(&state), 1);
  return state;
}

class SilentOutput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
    const std::string path = write_sound(dir.file("second.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                         1, 48000, tone(440, 48000, 48000, 0.5F));
    handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_PAIR_FRONT | BASS_MEMBER_LEFT);
    ASSERT_NE(handle, 0U) << BASS_ErrorGetCode();
  }
  void TearDown() override { BASS_Free(); }

  std::shared_ptr<Server> server = std::make_shared<Server>();
  // Installed when the fixture is built, before SetUp calls BASS_Init. Each output gets a share of
  // the same Server, so the test steers a reopened output through the same flag.
  OpenerInPlace opener{[server = server](std::uint32_t, int channels) {
    ++server->opens;
    return bass::OpenedOutput{std::make_unique<OutputOfServer>(server, channels)};
  }};
  test_support::TemporaryDirectory dir;
  std::uint32_t handle = 0;
};

TEST_F(SilentOutput, WhilePlayingEndsThePlayAndIsOpenedAgain) {
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  // From here no frames are drawn, so the one-second tone cannot reach its own end; the play can
  // end only by being given up.
  server->asks = false;
  ASSERT_TRUE(wait_until_ended(handle));
  EXPECT_TRUE(test_support::WaitUntil([&] { return server->opens.load() == 2; }, patience));
  server->asks = true;
  const BASS_OUTPUT_REPORT state = report();
  EXPECT_EQ(state.silent_reopens, 1U);
  EXPECT_EQ(state.stalls, 1U);
  EXPECT_GE(state.last_stall_ms, 2000U);
  EXPECT_LT(state.last_stall_ms, 3000U) << "given up late";
  // Retried because opens rises inside the opener, before the new output is handed over and
  // started.
  ASSERT_TRUE(test_support::WaitUntil([&] { return BASS_ChannelPlay(handle, 0) == 1; }, patience))
      << "the new output never took a play";
}

TEST_F(SilentOutput, AStallWhileNothingPlaysIsCountedAndTheOutputKept) {
  // Lets the output ask for frames for a while, so that the silence is a break in something
  // running.
  std::this_thread::sleep_for(100ms);
  server->asks = false;
  // Longer than the two seconds that end a play, so only the lack of a playing stream explains why
  // the output is kept.
  std::this_thread::sleep_for(2500ms);
  server->asks = true;
  ASSERT_TRUE(test_support::WaitUntil([] { return report().stalls == 1; }, patience));
  const BASS_OUTPUT_REPORT state = report();
  EXPECT_GE(state.last_stall_ms, 2500U);
  EXPECT_EQ(state.silent_reopens, 0U);
  EXPECT_EQ(server->opens.load(), 1);
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 1);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1U);
}

// Here frames are drawn only when the test calls advance, so 2.5 s of real time between two steps
// must not count as silence.
TEST(SilentOutputOnSimulatedTime, APauseBetweenStepsIsNoStall) {
  auto device = SteppedDevice::install();
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1);
  test_support::TemporaryDirectory dir;
  const std::string path = write_sound(dir.file("second.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
                                       48000, tone(440, 48000, 48000, 0.5F));
  const std::uint32_t handle =
      BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_PAIR_FRONT | BASS_MEMBER_LEFT);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  device->advance(256);
  std::this_thread::sleep_for(2500ms);
  device->advance(256);
  // Two steps draw 512 of the tone's 48000 frames, so it must still be playing.
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1U);
  EXPECT_EQ(report().stalls, 0U);
  BASS_Free();
}

}  // namespace
}  // namespace bass_test
