// Whose threads do what: the device is opened on the library's own thread, the caller's
// scheduling stays as it was, and BASS_Free leaves no thread of the library behind.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <thread>

#include "bass.h"
#include "installed_output.h"
#include "library_threads.h"

namespace bass_test {
namespace {

using namespace std::chrono_literals;

// A device that takes a period every few milliseconds on a thread of its own.
class PacedOutput final : public bass::Output {
 public:
  explicit PacedOutput(int channels) : channels_(channels) {}
  ~PacedOutput() override {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  const char* name() const override { return "a paced test device"; }
  std::vector<std::optional<bass::Speaker>> layout() const override {
    const auto order = bass::default_layout(channels_);
    return {order.begin(), order.end()};
  }
  void start(std::shared_ptr<bass::Renderer> renderer) override {
    thread_ = std::thread([this, renderer = std::move(renderer)] {
      pthread_setname_np(pthread_self(), "bass-output");
      std::vector<float> period(256 * static_cast<std::size_t>(channels_));
      while (!stopping_) {
        renderer->render(period.data(), 256);
        std::this_thread::sleep_for(5ms);
      }
    });
  }

 private:
  const int channels_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

TEST(LibraryThreads, TheDeviceIsOpenedOnALibraryThreadAndNoneIsLeftAfterFree) {
  int policy_before = 0;
  sched_param param_before{};
  ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy_before, &param_before), 0);
  std::atomic<int> opened_on_caller{0};
  const auto caller = std::this_thread::get_id();
  const OpenerInPlace opener([&](std::uint32_t, int channels) {
    if (std::this_thread::get_id() == caller) ++opened_on_caller;
    return bass::OpenedOutput{std::make_unique<PacedOutput>(channels)};
  });
  // Twice: a second device after a free starts from nothing left of the first.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
    EXPECT_FALSE(library_threads().empty());
    int policy = 0;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
    EXPECT_EQ(policy, policy_before);
    EXPECT_EQ(param.sched_priority, param_before.sched_priority);
    ASSERT_EQ(BASS_Free(), 1);
    EXPECT_EQ(library_threads(), std::vector<std::string>{}) << "round " << round;
  }
  EXPECT_EQ(opened_on_caller.load(), 0) << "the caller's thread opened the device";
}

}  // namespace
}  // namespace bass_test
