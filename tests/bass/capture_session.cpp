/*
 * Installs a capture output before initialising the library, so that BASS_Init opens it, frees the
 * library after each test, and offers waits on playback bounded by `patience`.
 */
#include "capture_session.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bass.h"
#include "wait_until.h"

namespace bass_test {

using namespace std::chrono_literals;

void CaptureSession::SetUp() {
  capture = bass_test::Capture::install(20s, layout);
  ASSERT_TRUE(BASS_Init(1, 48000, flags, nullptr, nullptr)) << BASS_ErrorGetCode();
}

void CaptureSession::TearDown() {
  BASS_Free();
}

bool wait_until_ended(std::uint32_t handle) {
  return test_support::WaitUntil([handle] { return BASS_ChannelIsActive(handle) == 0; }, patience);
}

bool CaptureSession::wait_frames(std::size_t frames) const {
  // Counted from the frames already mixed, so each call waits for new ones.
  const std::size_t target = capture->frames_mixed() + frames;
  return test_support::WaitUntil([&] { return capture->frames_mixed() >= target; }, patience);
}

}  // namespace bass_test
