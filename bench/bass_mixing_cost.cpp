// CPU cost of the library with all eight streams playing long files of their own, as a share
// of one core over ten seconds of playing, on the shipped output (the server's own stream,
// PulseAudio's or PipeWire's, on a private sound server): the output thread, which mixes each
// period and hands it to the server, apart from it the read-ahead thread that reads, decodes,
// mixes down and resamples the files (which start out of the page cache, so the disk is read
// too), then the whole process and the sound server's processes.
//
//   bass_mixing_cost [pulseaudio|pipewire|both] [seconds measured, 10 unless told]

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass_figures.h"
#include "process_figures.h"
#include "server_choice.h"
#include "speaker_flags.h"
#include "temporary_directory.h"

namespace {

using namespace std::chrono_literals;

bool measure(const char* what, const test_pulse::SoundServer& server,
             const std::vector<std::string>& paths, std::chrono::seconds length) {
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
    std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
    return false;
  }
  for (std::size_t channel = 0; channel < paths.size(); ++channel) {
    BASS_ChannelPlay(BASS_StreamCreateFile(0, paths[channel].c_str(), 0, 0,
                                           bass_test::channel_speakers[channel].flag),
                     0);
  }
  std::this_thread::sleep_for(1s);
  const double output_before = bass_bench::thread_cpu_seconds("bass-output");
  const double reader_before = bass_bench::thread_cpu_seconds("bass-read-ahead");
  const double process_before = bass_bench::process_cpu_seconds();
  const double server_before = bass_bench::process_cpu_seconds(server.processes());
  const auto wall_before = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(length);
  const double output = bass_bench::thread_cpu_seconds("bass-output") - output_before;
  const double reader = bass_bench::thread_cpu_seconds("bass-read-ahead") - reader_before;
  const double process = bass_bench::process_cpu_seconds() - process_before;
  const double on_server = bass_bench::process_cpu_seconds(server.processes()) - server_before;
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_before;
  const auto share = [&wall](double seconds) { return 100.0 * seconds / wall.count(); };
  std::printf(
      "  %s, %% of one core:\n    output thread %.2f, reading ahead %.2f, whole process"
      " %.2f, sound server %.2f\n",
      what, share(output), share(reader), share(process), share(on_server));
  BASS_Free();
  return true;
}

bool measure_on(const test_pulse::SoundServerKind& kind, int seconds) {
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  const std::chrono::seconds length(seconds);
  test_support::TemporaryDirectory dir;
  std::printf("%s:\n", kind.name);
  // Longer than the second of warming up and the time measured.
  const int file_seconds = seconds + 5;
  return measure("8 streams, 16-bit stereo 48000 Hz files", *server,
                 bass_bench::write_channel_files(dir.path(), 48000, file_seconds), length) &&
         measure("8 streams, 16-bit stereo 44100 Hz files", *server,
                 bass_bench::write_channel_files(dir.path(), 44100, file_seconds), length);
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 10, 1, measure_on);
}
