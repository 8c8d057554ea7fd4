#pragma once

#include "bass/gate.h"
#include "bass/output.h"

namespace bass {

// A mixer as an output's thread reaches it: through a gate that its owner closes, so that a
// thread that comes back late from the device finds nothing of a mixer that has gone. One
// for each output: closed when the engine lets go of that output or goes itself.
class ClosableRenderer final : public Renderer {
 public:
  explicit ClosableRenderer(Renderer& renderer) : gate_(renderer) {}
  // Waits for a call under way; none reaches the mixer after it.
  void close() { gate_.close(); }

  void render(float* interleaved, std::size_t frames) override {
    gate_.pass([&](Renderer& renderer) { renderer.render(interleaved, frames); });
  }
  void underrun() override {
    gate_.pass([](Renderer& renderer) { renderer.underrun(); });
  }
  void device_lost() override {
    gate_.pass([](Renderer& renderer) { renderer.device_lost(); });
  }
  bool sounded() override {
    bool sounded = true;
    gate_.pass([&](Renderer& renderer) { sounded = renderer.sounded(); });
    return sounded;
  }
  // A closed mixer wakes its output at once: nothing would wake it later.
  void rest(std::shared_ptr<Waker> waker) override {
    if (!gate_.pass([&](Renderer& renderer) { renderer.rest(waker); })) waker->wake();
  }
  void placed(const SinkPlace& place) override {
    gate_.pass([&](Renderer& renderer) { renderer.placed(place); });
  }

 private:
  Gate<Renderer> gate_;
};

}  // namespace bass
