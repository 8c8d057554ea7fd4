// Starting, restarting, ending and freeing streams, short and streamed from disk, as the
// capture output records them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "bass.h"
#include "capture_session.h"
#include "wait_until.h"

namespace bass_test {
namespace {

constexpr std::uint32_t rear_left = 0x12000000;
constexpr int rear_left_slot = 2;

class Playback : public CaptureSession {
 protected:
  // A float WAV file of `pattern(frames)`: it comes out sample for sample.
  std::uint32_t create(std::size_t frames) {
    const std::string path =
        write_sound(dir.file(std::to_string(frames) + ".wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1,
                    48000, pattern(frames));
    const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, rear_left);
    EXPECT_NE(handle, 0U) << BASS_ErrorGetCode();
    return handle;
  }

  std::vector<float> recorded() const { return capture->slot(rear_left_slot); }

  // The recording holds `copies` exact copies of the pattern, with silence around them and
  // nothing else.
  void expect_copies(std::size_t frames, int copies) const {
    const std::vector<float> once = pattern(frames);
    const std::vector<float> all = recorded();
    auto rest = all.begin();
    for (int copy = 0; copy < copies; ++copy) {
      rest = std::find_if(rest, all.end(), [](float sample) { return sample != 0; });
      ASSERT_GE(all.end() - rest, static_cast<std::ptrdiff_t>(frames))
          << "copy " << copy << " is cut";
      ASSERT_TRUE(std::equal(once.begin(), once.end(), rest))
          << "copy " << copy << " differs from the file";
      rest += static_cast<std::ptrdiff_t>(frames);
    }
    EXPECT_TRUE(std::all_of(rest, all.end(), [](float sample) { return sample == 0; }))
        << "more sound after " << copies << " copies";
  }
};

TEST_F(Playback, PlayWhilePlayingGoesOn) {
  const std::uint32_t handle = create(48000);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_frames(4800));
  ASSERT_EQ(BASS_ChannelIsActive(handle), 1U);
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_until_ended(handle));
  expect_copies(48000, 1);
}

TEST_F(Playback, IsActiveUntilTheLastSampleIsMixed) {
  const std::uint32_t handle = create(4800);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 0U) << "a new stream is idle";
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1U) << "active from the call on";
  ASSERT_TRUE(wait_until_ended(handle));
  // The period that held the last sample.
  ASSERT_TRUE(wait_frames(bass_test::Capture::period_frames));
  expect_copies(4800, 1);
}

TEST_F(Playback, PlayAfterTheEndStartsAgain) {
  const std::uint32_t handle = create(4800);
  for (int play = 0; play < 2; ++play) {
    ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
    ASSERT_TRUE(wait_until_ended(handle));
  }
  ASSERT_TRUE(wait_frames(bass_test::Capture::period_frames));
  expect_copies(4800, 2);
}

TEST_F(Playback, StreamedFileIsExactOnEveryPlay) {
  // Longer than the part kept in memory, so most of it comes through the read-ahead ring.
  constexpr std::size_t frames = 48000 * 7 / 2;
  const std::uint32_t handle = create(frames);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_until_ended(handle));
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_until_ended(handle));
  ASSERT_TRUE(wait_frames(bass_test::Capture::period_frames));
  expect_copies(frames, 2);
}

TEST_F(Playback, FreeWhilePlayingStopsAtOnce) {
  const std::uint32_t handle = create(48000 * 3);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_frames(4800));
  ASSERT_EQ(BASS_StreamFree(handle), 1);
  // At most the period being mixed during the call still holds the sound.
  const std::size_t stopped = capture->frames_mixed() + bass_test::Capture::period_frames;
  ASSERT_TRUE(wait_frames(4800));
  const std::vector<float> after = recorded();
  ASSERT_GT(after.size(), stopped);
  EXPECT_TRUE(std::all_of(after.begin() + stopped, after.end(), [](float s) { return s == 0; }));
  EXPECT_EQ(BASS_ChannelIsActive(handle), 0U);
}

TEST_F(Playback, DeviceGoneStopsStreamsAndCallsGoOn) {
  const std::uint32_t handle = create(48000 * 3);
  ASSERT_EQ(BASS_ChannelPlay(handle, 0), 1);
  ASSERT_TRUE(wait_frames(4800));
  capture->unplug();
  EXPECT_TRUE(wait_until_ended(handle));
  EXPECT_EQ(BASS_ChannelPlay(handle, 0), 0);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERR_NO_OUTPUT);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 0U);
  EXPECT_NE(create(4800), 0U);
  EXPECT_EQ(BASS_StreamFree(handle), 1);
  EXPECT_EQ(BASS_Free(), 1);
}

TEST_F(Playback, CallsFromTwoThreadsWhileMixing) {
  // The watcher asks about whichever stream was made last, freed or not, while this thread
  // makes, plays and frees; each answer must agree with its own thread's error code.
  std::atomic<bool> done{false};
  std::atomic<std::uint32_t> latest{0};
  std::atomic<std::uint32_t> last_seen_playing{0};
  std::atomic<int> wrong_answers{0};
  std::thread watcher([&] {
    while (!done.load()) {
      const std::uint32_t handle = latest.load();
      const std::uint32_t active = BASS_ChannelIsActive(handle);
      const int error = BASS_ErrorGetCode();
      if (active == 1 && error == BASS_NO_ERROR) {
        last_seen_playing.store(handle);
      } else if (active != 0 || (error != BASS_NO_ERROR && error != BASS_ERR_INVALID_HANDLE)) {
        ++wrong_answers;
      }
    }
  });
  const std::string long_file = write_sound(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                                            2, 44100, spread(pattern(44100 * 3), 2));
  for (int round = 0; round < 10; ++round) {
    const std::uint32_t streamed = BASS_StreamCreateFile(0, long_file.c_str(), 0, 0, rear_left);
    const std::uint32_t short_one = create(480);
    ASSERT_NE(streamed, 0U);
    latest.store(streamed);
    EXPECT_EQ(BASS_ChannelPlay(streamed, 0), 1);
    EXPECT_EQ(BASS_ChannelPlay(short_one, 0), 1);
    EXPECT_TRUE(
        test_support::WaitUntil([&] { return last_seen_playing.load() == streamed; }, patience))
        << "the watcher never saw round " << round << "'s stream playing";
    EXPECT_EQ(BASS_StreamFree(streamed), 1);
    EXPECT_EQ(BASS_StreamFree(short_one), 1);
  }
  done.store(true);
  watcher.join();
  EXPECT_EQ(wrong_answers.load(), 0);
}

}  // namespace
}  // namespace bass_test
