// BASS_StreamCreateFile: the time a channel's load takes. A stream decodes the first two
// seconds of its file at creation: a short file is decoded whole, a long one only that
// head, the rest read from disk as it plays. Each creation reads the file from the disk, as
// a load at the installation does, not from the page cache.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "bass.h"
#include "capture_output.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;

void create_stream(benchmark::State& state, double seconds, int channels, int rate) {
  test_support::TemporaryDirectory dir;
  const auto frames = static_cast<std::size_t>(seconds * rate);
  const std::string path =
      bass_test::write_sound(dir.file("sound.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels,
                             rate, bass_test::spread(bass_test::pattern(frames), channels));
  // Written pages must reach the disk before the cache can let them go.
  const int file = open(path.c_str(), O_RDONLY);
  if (file < 0 || fdatasync(file) != 0) {
    state.SkipWithError(std::strerror(errno));
    if (file >= 0) close(file);
    return;
  }
  const auto drop_from_cache = [&] { posix_fadvise(file, 0, 0, POSIX_FADV_DONTNEED); };
  drop_from_cache();
  const auto capture = bass_test::Capture::install(1s);
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
    state.SkipWithError("BASS_Init failed");
    close(file);
    return;
  }
  for (auto _ : state) {
    std::uint32_t handle =
        BASS_StreamCreateFile(0, path.c_str(), 0, 0, bass_test::channel_speakers[0].flag);
    benchmark::DoNotOptimize(handle);
    state.PauseTiming();
    BASS_StreamFree(handle);
    drop_from_cache();
    state.ResumeTiming();
  }
  BASS_Free();
  close(file);
}

// 1.5 seconds: held whole, all of it decoded here.
BENCHMARK_CAPTURE(create_stream, held_whole_1_5s_mono_48000, 1.5, 1, 48000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(create_stream, held_whole_1_5s_stereo_44100, 1.5, 2, 44100)
    ->Unit(benchmark::kMillisecond);
// Ten seconds: two decoded here, the rest streamed.
BENCHMARK_CAPTURE(create_stream, head_of_10s_mono_48000, 10.0, 1, 48000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(create_stream, head_of_10s_stereo_44100, 10.0, 2, 44100)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
