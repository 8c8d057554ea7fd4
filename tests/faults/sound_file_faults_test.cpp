// A sound file that changes under its playing stream, and a sound file of a gigabyte, in the
// audio library's engine on a sound card on simulated time.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "bass.h"
#include "stepped_output.h"
#include "wav_files.h"

namespace {

constexpr std::uint32_t kRate = 48000;
constexpr std::uint32_t kFrontLeft = BASS_PAIR_FRONT | BASS_MEMBER_LEFT;
constexpr std::size_t kStep = kRate / 10;
// The library reads files ahead in real time, in rounds far shorter than a second: playing
// a tenth of a second per 5 ms keeps the mixer from outrunning it.
constexpr auto kStepPace = std::chrono::milliseconds(5);
// Simulated time: an overloaded machine may leave gaps that make a sound last longer, never
// this much longer.
constexpr std::size_t kPatienceSteps = 10 * 60 * 10;

class SoundFileFault : public testing::Test {
 protected:
  void SetUp() override {
    device = bass_test::SteppedDevice::install();
    ASSERT_TRUE(BASS_Init(1, kRate, BASS_INIT_SEVEN_ONE, nullptr, nullptr));
  }
  void TearDown() override { BASS_Free(); }

  void step() {
    device->advance(kStep);
    std::this_thread::sleep_for(kStepPace);
  }

  // Plays on until the stream has ended; the number of steps it took.
  std::size_t playUntilEnded(std::uint32_t handle) {
    std::size_t steps = 0;
    for (; BASS_ChannelIsActive(handle) != 0 && steps < kPatienceSteps; ++steps) step();
    return steps;
  }

  std::shared_ptr<bass_test::SteppedDevice> device;
  bass_test::TempDir dir;
};

struct Change {
  const char* name;
  void (*apply)(const std::string& path);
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
  for (int steps = 0; steps < 30; ++steps) step();
  ASSERT_EQ(BASS_ChannelIsActive(handle), 1u);

  GetParam().apply(path);
  EXPECT_LT(playUntilEnded(handle), kPatienceSteps);

  ASSERT_TRUE(BASS_ChannelPlay(handle, 0));
  EXPECT_LT(playUntilEnded(handle), kPatienceSteps);
  EXPECT_TRUE(BASS_StreamFree(handle));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChangedWhilePlaying,
    testing::Values(Change{"Deleted",
                           [](const std::string& path) { std::filesystem::remove(path); }},
                    Change{"TruncatedToItsHeader",
                           [](const std::string& path) { std::filesystem::resize_file(path, 44); }},
                    Change{"TruncatedToNothing",
                           [](const std::string& path) { std::filesystem::resize_file(path, 0); }},
                    Change{"OverwrittenWithNoise",
                           [](const std::string& path) {
                             std::ofstream file(path, std::ios::binary | std::ios::in);
                             for (int i = 0; i < 160000; ++i)
                               file.put(static_cast<char>(i * 7919 >> 3));
                           }}),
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

// A WAV header for 16-bit mono at 48 kHz announcing `dataBytes` of samples.
std::string wavHeader(std::uint32_t dataBytes) {
  std::string header;
  const auto put = [&](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>(value >> (8 * i)));
  };
  header += "RIFF";
  put(36 + dataBytes, 4);
  header += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  header += "data";
  put(dataBytes, 4);
  return header;
}

TEST_F(SoundFileFault, GigabyteSoundStreamsInBoundedMemory) {
  constexpr std::uint32_t kGigabyte = 1u << 30;
  const std::string path = dir.file("huge.wav");
  const std::string header = wavHeader(kGigabyte - 44);
  {
    // Sparse: silence that costs no disk.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, header.data(), header.size()), static_cast<ssize_t>(header.size()));
    ASSERT_EQ(::ftruncate(fd, kGigabyte), 0);
    ::close(fd);
  }

  const std::size_t before = residentBytes();
  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kFrontLeft);
  ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
  ASSERT_TRUE(BASS_ChannelPlay(handle, 0));
  for (int steps = 0; steps < 100; ++steps) step();  // ten seconds
  EXPECT_EQ(BASS_ChannelIsActive(handle), 1u);
  // A few seconds of samples are held; the whole file would be four gigabytes of floats.
  EXPECT_LT(residentBytes() - std::min(before, residentBytes()), std::size_t{64} << 20);
  EXPECT_TRUE(BASS_StreamFree(handle));
}

}  // namespace
