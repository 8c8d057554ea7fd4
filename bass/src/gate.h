#pragma once

#include <mutex>

namespace bass {

// A way to an object that its owner can close: once close() has returned, no thread reaches
// the object through the gate again, so the owner may free it while a thread that holds the
// gate is still held up elsewhere (inside a sound server's call, say). Passing is meant for
// short visits; close() waits for the one under way.
template <typename Target>
class Gate {
 public:
  explicit Gate(Target& target) : target_(&target) {}
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Runs `visit` on the target unless the gate is closed; false when it is.
  template <typename Visit>
  bool pass(Visit visit) {
    std::lock_guard lock(mutex_);
    if (target_ == nullptr) return false;
    visit(*target_);
    return true;
  }

  void close() {
    std::lock_guard lock(mutex_);
    target_ = nullptr;
  }

 private:
  std::mutex mutex_;
  Target* target_;
};

}  // namespace bass
