#include "bass/paced_output.h"

#include <chrono>

namespace bass {

void PacedOutput::stop() {
  stopping_.store(true);
  wake();
}

void PacedOutput::run(Renderer& renderer) {
  renderer_ = &renderer;
  pacing_.emplace(geometry_, Pacing::Clock::now());
  Wait wait = Wait::ready;
  while (wait == Wait::ready) {
    // Mixed only once the period is due, so that a start waits behind as few frames as can be.
    wait = wait_for_room();
    if (wait == Wait::ready) wait = write_period();
  }
  if (wait == Wait::lost) renderer_->device_lost();
}

Wait PacedOutput::wait_for_room() {
  while (!stopping_.load()) {
    DeviceLook look;
    const Look found = look_at(look);
    if (found == Look::lost) return Wait::lost;
    if (found == Look::again) continue;
    const PacingAnswer answer = pacing_->next(look, Pacing::Clock::now());
    switch (answer.what) {
      case PacingAnswer::Do::write:
        return Wait::ready;
      case PacingAnswer::Do::sleep:
        nap(answer.nap);
        break;
      case PacingAnswer::Do::wait:
        if (!wait_for_device()) return Wait::lost;
        break;
      case PacingAnswer::Do::count_underrun:
        renderer_->underrun();
        break;
      case PacingAnswer::Do::lost:
        return Wait::lost;
    }
  }
  return Wait::stopping;
}

void PacedOutput::before_restart() {
  // A nap may end early (a coarse system sleep): napped again until the period has passed.
  while (last_restart_ && !stopping_.load()) {
    const auto since = Pacing::Clock::now() - *last_restart_;
    if (since >= period_time()) break;
    nap(std::chrono::ceil<std::chrono::microseconds>(period_time() - since));
  }
  last_restart_ = Pacing::Clock::now();
}

}  // namespace bass
