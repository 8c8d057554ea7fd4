// CPU cost of the library with all eight streams playing long files of their own, as a share
// of one core over ten seconds of playing: the mixer (the output thread), and apart from it
// the read-ahead thread that reads, decodes, mixes down and resamples the files (which start
// out of the page cache, so the disk is read too).

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass_figures.h"
#include "capture_output.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;

void measure(const char* what, const std::vector<std::string>& paths) {
  const auto capture = bass_test::Capture::install(1s);
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) return;
  for (std::size_t channel = 0; channel < paths.size(); ++channel) {
    BASS_ChannelPlay(BASS_StreamCreateFile(0, paths[channel].c_str(), 0, 0,
                                           bass_test::channel_speakers[channel].flag),
                     0);
  }
  std::this_thread::sleep_for(1s);
  const double mixer_before = bass_bench::thread_cpu_seconds("bass-output");
  const double reader_before = bass_bench::thread_cpu_seconds("bass-read-ahead");
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(10s);
  const double mixer = bass_bench::thread_cpu_seconds("bass-output") - mixer_before;
  const double reader = bass_bench::thread_cpu_seconds("bass-read-ahead") - reader_before;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_before;
  std::printf("%-40s mixing %.2f %%, reading ahead %.2f %% of one core\n", what,
              100.0 * mixer / wall.count(), 100.0 * reader / wall.count());
  BASS_Free();
}

}  // namespace

int main() {
  test_support::TemporaryDirectory dir;
  // Longer than the second of warming up and the ten measured.
  measure("8 streams, 16-bit stereo 48000 Hz files",
          bass_bench::write_channel_files(dir.path(), 48000, 15));
  measure("8 streams, 16-bit stereo 44100 Hz files",
          bass_bench::write_channel_files(dir.path(), 44100, 15));
  return 0;
}
