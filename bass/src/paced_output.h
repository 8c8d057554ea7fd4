#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "bass/output.h"
#include "bass/pacing.h"

namespace bass {

// How a wait for the device ended.
enum class Wait { ready, stopping, lost };

// The body of an output thread that writes a period whenever its Pacing says so. The loop
// over the pacing's answers is here; an output supplies only its device's calls.
class PacedOutput {
 public:
  virtual ~PacedOutput() = default;
  PacedOutput(const PacedOutput&) = delete;
  PacedOutput& operator=(const PacedOutput&) = delete;

  // Any thread.
  void stop();

 protected:
  explicit PacedOutput(const Geometry& geometry) : geometry_(geometry) {}

  // What one look at the device found.
  enum class Look {
    seen,   // the look is filled in
    again,  // the device was started over: look once more
    lost,
  };

  // Mixes and writes until stopped or the device goes, telling `renderer` when it has gone.
  void run(Renderer& renderer);
  // Shows the device to the pacing and carries out its answers until it says to write.
  Wait wait_for_room();
  // Called before each start of the device over. A device that fails again within a period
  // of its last restart (a plugin that keeps failing, an xrun at every call) waits out the
  // period first: this real-time thread naps between restarts until the pacing gives the
  // device up, and never spins on it.
  void before_restart();

  bool stopping() const { return stopping_.load(); }
  Pacing& pacing() { return *pacing_; }
  Renderer& renderer() { return *renderer_; }
  const Geometry& geometry() const { return geometry_; }
  std::chrono::microseconds period_time() const {
    return std::chrono::microseconds(geometry_.period * 1000000 / geometry_.rate);
  }

 private:
  virtual Look look_at(DeviceLook& look) = 0;
  virtual void nap(std::chrono::microseconds nap) = 0;
  // Waits a while for the device to take frames; false when it has gone.
  virtual bool wait_for_device() = 0;
  // Mixes one period and hands all of it to the device, waiting for room as it needs.
  virtual Wait write_period() = 0;
  // Cuts short a nap or a wait, after stop().
  virtual void wake() {}

  const Geometry geometry_;
  std::optional<Pacing> pacing_;  // the output thread's own
  std::atomic<bool> stopping_{false};
  Renderer* renderer_ = nullptr;
  std::optional<Pacing::Clock::time_point> last_restart_;
};

}  // namespace bass
