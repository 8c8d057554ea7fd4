// Arbitrary bytes as a sound file through the audio library's engine: create a stream on a
// speaker, play it on simulated time to its end (or long enough to stream past the held
// head of a long file), play again, free. Nothing may crash, leak or hang.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "bass.h"
#include "invariant.h"
#include "program_directory.h"
#include "stepped_output.h"

namespace {

using vardenkol::fuzz::Require;

// The smallest device the library opens, a stereo one at its lowest rate: every second
// played costs six times fewer frames than at 48 kHz. Files of other rates are resampled.
constexpr std::uint32_t kRate = 8000;
// A fuzzing build holds the first fifth of a second of a file; this plays well past it.
constexpr std::size_t kPlayLimit = kRate / 2;
constexpr std::uint32_t kFrontLeft = BASS_PAIR_FRONT | BASS_MEMBER_LEFT;

bass_test::Installed<bass_test::SteppedDevice>& device() {
  static bass_test::Installed<bass_test::SteppedDevice> instance = [] {
    auto installed = bass_test::SteppedDevice::install();
    Require(BASS_Init(1, kRate, 0, nullptr, nullptr) != 0, "BASS_Init", BASS_ErrorGetCode);
    return installed;
  }();
  return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& output = device();
  const std::string path = (vardenkol::fuzz::ProgramDirectory() / "sound.wav").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Require(fd >= 0, "temporary file");
  Require(::write(fd, data, size) == static_cast<ssize_t>(size), "temporary file write");
  ::close(fd);

  const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kFrontLeft);
  if (handle == 0) {
    const int error = BASS_ErrorGetCode();
    Require(error == BASS_ERR_UNSUPPORTED_FILE || error == BASS_ERR_CANNOT_OPEN_FILE ||
                error == BASS_ERR_OUT_OF_MEMORY,
            "a refused file with an unexpected error", BASS_ErrorGetCode);
    return 0;
  }
  Require(BASS_ChannelPlay(handle, 0) != 0, "play", BASS_ErrorGetCode);
  // Until the sound ends, or past the held head of a long file: most inputs are short, and
  // playing on after their end would only mix silence.
  for (std::size_t played = 0; played < kPlayLimit && BASS_ChannelIsActive(handle) != 0;
       played += kRate / 20) {
    output->advance(kRate / 20);
  }
  Require(BASS_ChannelPlay(handle, 0) != 0, "play again", BASS_ErrorGetCode);
  output->advance(kRate / 20);
  Require(BASS_StreamFree(handle) != 0, "free", BASS_ErrorGetCode);
  Require(BASS_ChannelIsActive(handle) == 0, "a freed stream still active", BASS_ErrorGetCode);
  return 0;
}
