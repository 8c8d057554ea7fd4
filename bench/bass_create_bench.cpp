// BASS_StreamCreateFile of a 10-second file: the time a channel's load takes.

#include <benchmark/benchmark.h>

#include "bass.h"
#include "capture_output.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;

void create_ten_second_file(benchmark::State& state, int channels, int rate) {
  test_support::TemporaryDirectory dir;
  const std::string path =
      bass_test::write_sound(dir.file("ten.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, rate,
                             bass_test::spread(bass_test::pattern(10 * rate), channels));
  bass_test::Capture::install(1s);
  if (BASS_Init(1, 48000, 0x800, nullptr, nullptr) == 0) {
    state.SkipWithError("BASS_Init failed");
    return;
  }
  for (auto _ : state) {
    const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, 0x11000000);
    benchmark::DoNotOptimize(handle);
    state.PauseTiming();
    BASS_StreamFree(handle);
    state.ResumeTiming();
  }
  BASS_Free();
}

BENCHMARK_CAPTURE(create_ten_second_file, mono_48000, 1, 48000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(create_ten_second_file, stereo_44100, 2, 44100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
