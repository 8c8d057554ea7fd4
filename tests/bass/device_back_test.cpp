// A device that goes away and comes back (a restarted sound server, a card plugged in
// again): the library opens it by itself, and the streams play on it as it is now.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "bass.h"
#include "capture_session.h"
#include "wait_until.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;
using bass::Speaker;

constexpr std::uint32_t rear_left = 0x12000000;
constexpr std::uint32_t front_left = 0x11000000;

// The device as it comes back: ALSA's order reversed, so every speaker sits elsewhere.
const std::vector<std::optional<Speaker>> reversed{
    Speaker::side_right, Speaker::side_left, Speaker::lfe,         Speaker::centre,
    Speaker::rear_right, Speaker::rear_left, Speaker::front_right, Speaker::front_left};
constexpr int rear_left_after = 5;
constexpr int front_left_after = 7;

// Plays `handle` as soon as the library has the device again; false if it never does.
bool play_once_back(std::uint32_t handle) {
  bool refused_otherwise = false;
  const bool ended = test_support::WaitUntil(
      [&] {
        if (BASS_ChannelPlay(handle, 0) != 0) return true;
        refused_otherwise = BASS_ErrorGetCode() != BASS_ERR_NO_OUTPUT;
        return refused_otherwise;
      },
      patience, 10ms);
  return ended && !refused_otherwise;
}

// Waits until a play of `handle` is refused for want of a device; false if it never is.
bool wait_until_lost(std::uint32_t handle) {
  return test_support::WaitUntil(
      [handle] {
        return BASS_ChannelPlay(handle, 0) == 0 && BASS_ErrorGetCode() == BASS_ERR_NO_OUTPUT;
      },
      patience, 2ms);
}

class DeviceBack : public CaptureSession {
 protected:
  std::string write(const char* name, std::size_t frames) {
    return write_sound(dir.file(name), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                       tone(440, 48000, frames, 0.5F));
  }
  std::uint32_t create(const char* name, std::size_t frames, std::uint32_t flag) {
    const std::uint32_t handle = BASS_StreamCreateFile(0, write(name, frames).c_str(), 0, 0, flag);
    EXPECT_NE(handle, 0U) << BASS_ErrorGetCode();
    return handle;
  }

  std::vector<double> levels() const {
    std::vector<double> all;
    for (int slot = 0; slot < capture->channels(); ++slot) all.push_back(rms(capture->slot(slot)));
    return all;
  }
};

TEST_F(DeviceBack, OldAndNewHandlesPlayOnTheSpeakersOfTheDeviceAsItIsNow) {
  // Long enough to be still playing when the device goes, and after it returns.
  const std::uint32_t before = create("before.wav", 48000 * 10, rear_left);
  ASSERT_EQ(BASS_ChannelPlay(before, 0), 1);
  ASSERT_TRUE(wait_frames(4800));
  capture->unplug();
  ASSERT_TRUE(wait_until_ended(before));
  const std::uint32_t during = create("during.wav", 4800, front_left);
  EXPECT_EQ(BASS_ChannelPlay(during, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_OUTPUT);

  capture->plug_back_in(reversed);
  ASSERT_TRUE(play_once_back(during)) << BASS_ErrorGetCode();
  ASSERT_TRUE(wait_until_ended(during));
  // What played when the device went stays ended: only the new play is heard.
  std::vector<double> heard = levels();
  for (int slot = 0; slot < capture->channels(); ++slot) {
    if (slot == front_left_after) {
      EXPECT_GT(heard[slot], 0.1) << "front left is silent";
    } else {
      EXPECT_EQ(heard[slot], 0.0) << "slot " << slot << " carries sound";
    }
  }
  EXPECT_EQ(BASS_ChannelIsActive(before), 0U);

  ASSERT_EQ(BASS_ChannelPlay(before, 0), 1);
  ASSERT_TRUE(wait_frames(4800));
  EXPECT_EQ(BASS_ChannelIsActive(before), 1U);
  heard = levels();
  EXPECT_GT(heard[rear_left_after], 0.1) << "rear left is silent on its new slot";
  EXPECT_EQ(heard[2], 0.0) << "rear left still plays on its old slot";
}

TEST_F(DeviceBack, ASpeakerTheDeviceNoLongerHasIsRefused) {
  const std::uint32_t handle = create("a.wav", 4800, rear_left);
  capture->unplug();
  ASSERT_TRUE(wait_until_lost(handle));
  std::vector<std::optional<Speaker>> without_rear(reversed);
  without_rear[rear_left_after].reset();
  capture->plug_back_in(without_rear);
  const std::uint32_t front = create("b.wav", 4800, front_left);
  ASSERT_TRUE(play_once_back(front)) << BASS_ErrorGetCode();
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_SUCH_SPEAKER);
  EXPECT_EQ(BASS_StreamCreateFile(0, write("c.wav", 4800).c_str(), 0, 0, rear_left), 0U);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_SUCH_SPEAKER);
}

// A device whose server stops answering: the first open gives an output that goes away when
// told, and every later attempt hangs until the test releases it.
struct HangingServer {
  std::atomic<bool> gone{false};
  std::atomic<int> attempts{0};
  std::mutex mutex;
  std::condition_variable released_changed;
  bool released = false;

  void release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    released_changed.notify_all();
  }
};

class OutputThatGoes final : public bass::Output {
 public:
  OutputThatGoes(std::shared_ptr<HangingServer> server, int channels)
      : server_(std::move(server)), channels_(channels) {}
  ~OutputThatGoes() override {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const char* name() const override { return "a device that goes"; }
  std::vector<std::optional<Speaker>> layout() const override {
    const auto order = bass::default_layout(channels_);
    return {order.begin(), order.end()};
  }
  void start(std::shared_ptr<bass::Renderer> renderer) override {
    thread_ = std::thread([this, renderer = std::move(renderer)] {
      std::vector<float> period(256 * static_cast<std::size_t>(channels_));
      while (!stopping_ && !server_->gone) {
        renderer->render(period.data(), 256);
        std::this_thread::sleep_for(5ms);
      }
      if (server_->gone) renderer->device_lost();
    });
  }

 private:
  std::shared_ptr<HangingServer> server_;
  const int channels_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

TEST(DeviceAway, FreeDoesNotWaitForAnAttemptToOpenItThatHangs) {
  auto server = std::make_shared<HangingServer>();
  const OpenerInPlace opener([server](std::uint32_t, int channels) {
    if (server->attempts++ == 0) {
      return bass::OpenedOutput{std::make_unique<OutputThatGoes>(server, channels)};
    }
    std::unique_lock lock(server->mutex);
    server->released_changed.wait(lock, [&] { return server->released; });
    return bass::OpenedOutput{nullptr, BASS_ERR_NO_OUTPUT};
  });
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1);
  server->gone = true;
  EXPECT_TRUE(test_support::WaitUntil([&] { return server->attempts.load() >= 2; }, patience))
      << "never tried again";

  auto freed = std::async(std::launch::async, [] { return BASS_Free(); });
  const bool returned = freed.wait_for(patience) == std::future_status::ready;
  server->release();
  EXPECT_TRUE(returned) << "BASS_Free waited for the attempt";
  EXPECT_EQ(freed.get(), 1);
}

}  // namespace
}  // namespace bass_test
