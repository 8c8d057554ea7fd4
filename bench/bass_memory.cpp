// Memory of eight streams of long files: heap in use and resident memory added by creating
// them, and after they have played a while (rings and decoders at work). A stream holds the
// same whatever its file's length: two seconds decoded and a one-second ring.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass_figures.h"
#include "capture_output.h"
#include "process_figures.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;

std::size_t resident_bytes() {
  return bass_bench::status_kilobytes("VmRSS:") * 1024;
}

void report(const char* when, std::size_t heap, std::size_t resident) {
  std::printf("  %-24s heap +%6.2f MB, resident +%6.2f MB\n", when, heap / 1048576.0,
              resident / 1048576.0);
}

void measure(const char* what, const std::vector<std::string>& paths) {
  std::printf("%s\n", what);
  const auto capture = bass_test::Capture::install(1s);
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) return;
  std::this_thread::sleep_for(100ms);
  // Writing the files left freed heap resident; give it back so it hides nothing.
  malloc_trim(0);
  const std::size_t heap = bass_bench::heap_bytes();
  const std::size_t resident = resident_bytes();
  std::vector<std::uint32_t> handles;
  for (std::size_t channel = 0; channel < paths.size(); ++channel) {
    handles.push_back(BASS_StreamCreateFile(0, paths[channel].c_str(), 0, 0,
                                            bass_test::channel_speakers[channel].flag));
  }
  report("created", bass_bench::heap_bytes() - heap, resident_bytes() - resident);
  for (std::uint32_t handle : handles) BASS_ChannelPlay(handle, 0);
  std::this_thread::sleep_for(5s);
  report("after 5 s of playing", bass_bench::heap_bytes() - heap, resident_bytes() - resident);
  BASS_Free();
}

}  // namespace

int main() {
  test_support::TemporaryDirectory dir;
  // Longer than the five seconds played, so that every ring is at work.
  measure("8 streams of 15-second 16-bit stereo 48000 Hz files",
          bass_bench::write_channel_files(dir.path(), 48000, 15));
  measure("8 streams of 15-second 16-bit stereo 44100 Hz files",
          bass_bench::write_channel_files(dir.path(), 44100, 15));
  return 0;
}
