#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bass.h"
#include "capture_output.h"
#include "temporary_directory.h"
#include "tone_levels.h"
#include "wav_files.h"

namespace bass_test {

// A test with the library initialised on a capture output (8 channels at 48 kHz unless
// the test sets `flags` or `layout` before SetUp).
class CaptureSession : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Waits (generously) until the capture has mixed `frames` more frames; false if it stops.
  [[nodiscard]] bool wait_frames(std::size_t frames) const;

  std::uint32_t flags = BASS_INIT_SEVEN_ONE;
  std::vector<std::optional<bass::Speaker>> layout;
  Installed<Capture> capture;
  test_support::TemporaryDirectory dir;
};

// Far above any sound a test plays, so that a loaded machine cannot make a test fail.
inline constexpr std::chrono::seconds patience{30};

// Waits (generously) until the stream is no longer active; false if it never ends.
[[nodiscard]] bool wait_until_ended(std::uint32_t handle);

}  // namespace bass_test
