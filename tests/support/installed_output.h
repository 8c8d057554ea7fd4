#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include "bass/output.h"
#include "bass/setup.h"

namespace bass_test {

// While it lives, BASS_Init opens its device with a test's opener (and its streams hold
// `stream_head` of their files); once it goes, the shipped setup again. A test that stops at a
// failed ASSERT so leaves nothing installed for the next one.
class [[nodiscard]] OpenerInPlace {
 public:
  OpenerInPlace() = default;
  explicit OpenerInPlace(bass::OutputOpener opener,
                         std::chrono::milliseconds stream_head = bass::default_stream_head);
  ~OpenerInPlace();
  OpenerInPlace(OpenerInPlace&& other) noexcept
      : installed_(std::exchange(other.installed_, false)) {}
  // The opener put in place last stays; only the last guard to go puts the default back.
  OpenerInPlace& operator=(OpenerInPlace&& other) noexcept {
    installed_ = std::exchange(other.installed_, false) || installed_;
    return *this;
  }

 private:
  bool installed_ = false;
};

// A test device in the sound card's place, for as long as this lives.
template <typename Device>
class [[nodiscard]] Installed {
 public:
  Installed() = default;
  Installed(std::shared_ptr<Device> device, OpenerInPlace opener)
      : device_(std::move(device)), opener_(std::move(opener)) {}

  Device* operator->() const { return device_.get(); }
  Device& operator*() const { return *device_; }
  // The guard alone, for a test that never looks at the device; the outputs the device
  // opens keep it alive.
  OpenerInPlace opener() && { return std::move(opener_); }

 private:
  std::shared_ptr<Device> device_;  // shared with the outputs it opens
  OpenerInPlace opener_;
};

}  // namespace bass_test
