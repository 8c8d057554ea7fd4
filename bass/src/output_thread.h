#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "bass/output.h"

namespace bass {

// What the engine holds of an output that plays on a thread of its own: `Played` has
// play(Renderer&), which returns once stopped or the device has gone, stop() from any thread,
// and layout(). Letting go of it waits a moment for the thread to close the device; a thread
// still held up in the device after that is left to finish on its own, with the device it owns
// and a mixer's gate that the engine has closed, after `left_behind` (where given) has made
// sure the library's code stays loaded under it.
template <typename Played>
class OutputThread final : public Output {
 public:
  OutputThread(std::shared_ptr<Played> played, const char* name, void (*left_behind)() = nullptr)
      : played_(std::move(played)), name_(name), left_behind_(left_behind) {}
  ~OutputThread() override {
    if (!thread_.joinable()) return;
    played_->stop();
    // A server or driver that stopped answering can hold the thread for a minute.
    if (ended_.wait_for(std::chrono::milliseconds(250)) == std::future_status::ready) {
      thread_.join();
      return;
    }
    if (left_behind_ != nullptr) left_behind_();
    thread_.detach();
  }
  OutputThread(const OutputThread&) = delete;
  OutputThread& operator=(const OutputThread&) = delete;

  std::vector<std::optional<Speaker>> layout() const override { return played_->layout(); }
  const char* name() const override { return name_; }
  DevicePeriod device_period() const override {
    if constexpr (requires { played_->device_period(); }) {
      return played_->device_period();
    } else {
      return {};
    }
  }

  void start(std::shared_ptr<Renderer> renderer) override {
    std::promise<void> ended;
    ended_ = ended.get_future();
    thread_ = std::thread(
        [played = played_, renderer = std::move(renderer), ended = std::move(ended)]() mutable {
          played->play(*renderer);
          ended.set_value();
        });
  }

 private:
  std::shared_ptr<Played> played_;
  const char* const name_;
  void (*const left_behind_)();
  std::future<void> ended_;
  std::thread thread_;
};

}  // namespace bass
