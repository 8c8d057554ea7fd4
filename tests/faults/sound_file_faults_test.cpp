// A sound file that changes under its playing stream, and a sound file of a gigabyte, in the
// audio library's engine on a sound card on simulated time.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bass.h"
#include "stepped_output.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kFrontLeft = BASS_PAIR_FRONT | BASS_MEMBER_LEFT;
constexpr std::size_t kStep = kRate / 10;
constexpr std::size_t kSoundSteps = 100;  // the long sound's ten seconds

class SoundFileFault : public testing::Test {
 protected:
  void SetUp() override {
    device = bass_test::SteppedDevice::install();
    ASSERT_TRUE(BASS_Init(1, kRate, BASS_INIT_SEVEN_ONE, nullptr, nullptr));
  }
  void TearDown() override { BASS_Free(); }

  void play(std::size_t steps) {
    for (std::size_t step = 0; step < steps; ++step) device->advance(kStep);
  }

  // Plays on until the stream has ended, but no further than a step past `limit` steps; the
  // number of steps it took.
  std::size_t playUntilEnded(std::uint32_t handle, std::size_t limit) {
    std::size_t steps = 0;
    for (; BASS_ChannelIsActive(handle) != 0 && steps <= limit; ++steps) play(1);
    return steps;
  }

  bass_test::Installed<bass_test::SteppedDevice> device;
  test_support::TemporaryDirectory dir;
};

struct Change {
  const char* name;
  void (*apply)(const std::string& path);
  // Whether the stream still plays to the end of the sound it had at the start.
  bool playsToTheEnd;
};

void PrintTo(const Change& change, std::ostream* out) {
  *out << change.name;
}

class ChangedWhilePlaying : public SoundFileFault, public testing::WithParamInterface<Change> {};

TEST_P(ChangedWhilePlaying, StreamEndsWithinItsLengthAndPlaysAgain) {
  // Ten seconds: far longer than the part the library holds, so the rest is read from disk.
  const std::string path =
      bass_test::write_sound(dir.file("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000,
                             bass_test::tone(440, 8000, 8000 * 10, 0.5F));
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kFrontLeft);
  ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(handle, 0));
  constexpr std::size_t kBeforeChange = 30;
  play(kBeforeChange);
  ASSERT_EQ(BASS_ChannelIsActive(handle), 1u);

  GetParam().apply(path);
  // The last step is the one in which the sound's final samples play.
  const std::size_t rest = playUntilEnded(handle, kSoundSteps - kBeforeChange);
  if (GetParam().playsToTheEnd) {
    EXPECT_EQ(rest, kSoundSteps - kBeforeChange);
  } else {
    EXPECT_LE(rest, kSoundSteps - kBeforeChange);
  }

  ASSERT_TRUE(BASS_ChannelPlay(handle, 0));
  EXPECT_LE(playUntilEnded(handle, kSoundSteps), kSoundSteps);
  EXPECT_TRUE(BASS_StreamFree(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChangedWhilePlaying,
    testing::Values(
        // The stream keeps its open file, so on POSIX deleting the name changes nothing.
        Change{"Deleted", [](const std::string& path) { std::filesystem::remove(path); }, true},
        Change{"TruncatedToItsHeader",
               [](const std::string& path) { std::filesystem::resize_file(path, 44); }, false},
        Change{"TruncatedToNothing",
               [](const std::string& path) { std::filesystem::resize_file(path, 0); }, false},
        Change{"OverwrittenWithNoise",
               [](const std::string& path) {
                 std::ofstream file(path, std::ios::binary | std::ios::in);
                 for (int i = 0; i < 160000; ++i) file.put(static_cast<char>(i * 7919 >> 3));
               },
               true}),
    [](const auto& info) { return info.param.name; });

// What an operator can pick in a file dialog that is no sound file on disk: refused at once,
// without waiting for a writer or reading forever.
TEST_F(SoundFileFault, NoRegularFileIsRefused) {
  const std::string fifo = dir.file("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string directory = dir.file("folder.wav");
  std::filesystem::create_directory(directory);
  for (const std::string& path : {fifo, directory, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(BASS_StreamCreateFile(0, path.c_str(), 0, 0, kFrontLeft), 0u);
  }
}

// Resident memory of this process in bytes.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(SoundFileFault, GigabyteSoundStreamsInBoundedMemory) {
  constexpr std::uint32_t kGigabyte = 1u << 30;
  const std::string path =
      bass_test::write_sparse_wav(dir.file("huge.wav"), 1, kRate, (kGigabyte - 44) / 2);

  const std::size_t before = residentBytes();
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kFrontLeft);
  ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(handle, 0));
  play(kSoundSteps);
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1u);
  // A few seconds of samples are held; the whole file would be two gigabytes of floats.
  EXPECT_LT(residentBytes() - std::min(before, residentBytes()), std::size_t{64} << 20);
  EXPECT_TRUE(BASS_StreamFree(handle));
}

}  // namespace
