// The output thread's loop over a device that fails at every call, on the real clock: it must
// nap between restarts until the device is given up, never spin on it.

#include "bass/paced_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace bass_test {
namespace {

using namespace std::chrono_literals;
using Clock = bass::Pacing::Clock;

constexpr bass::Geometry shipped{48000, 128, 2048, 512};

class LossRecorder : public bass::Renderer {
 public:
  void render(float*, std::size_t) override {}
  void underrun() override {}
  void device_lost() override { lost = true; }
  void placed(const bass::SinkPlace&) override {}

  bool lost = false;
};

// PipeWire's ALSA plugin once its server has gone: every look reports an underrun, and every
// restart succeeds.
class FailingAtEveryLook final : public bass::PacedOutput {
 public:
  FailingAtEveryLook() : PacedOutput(shipped) {}
  using PacedOutput::run;

  int restarts = 0;

 private:
  Look look_at(bass::DeviceLook&) override {
    before_restart();
    ++restarts;
    return pacing().restarted(true, Clock::now()) ? Look::again : Look::lost;
  }
  void nap(std::chrono::microseconds nap) override { std::this_thread::sleep_for(nap); }
  bool wait_for_device() override { return true; }
  bass::Wait write_period() override { return bass::Wait::ready; }
};

TEST(PacedOutput, ADeviceFailingAtEveryLookIsStartedOverAPeriodApartUntilGivenUp) {
  FailingAtEveryLook output;
  LossRecorder renderer;
  const auto start = Clock::now();
  output.run(renderer);
  const auto elapsed = Clock::now() - start;

  EXPECT_TRUE(renderer.lost);
  EXPECT_GE(elapsed, 2s) << "given up before the pacing's stall";
  // Spinning, this thread would start the device over millions of times in those 2 s.
  const auto period = std::chrono::microseconds(shipped.period * 1000000 / shipped.rate);
  EXPECT_LE(output.restarts, elapsed / period + 1);
}

}  // namespace
}  // namespace bass_test
