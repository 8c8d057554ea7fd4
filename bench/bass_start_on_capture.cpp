// Play-to-first-mixed-sample latency on the capture output: the time from BASS_ChannelPlay
// until the mixer has rendered the period that holds the stream's first sample, for starts of
// a short file and for restarts of a streamed one. The capture output keeps a device's pace
// in periods of its own size (not the shipped output's) and has no buffer; what a visitor
// hears, through the shipped output and a sound server, is sink_latency's figure.

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "bass.h"
#include "capture_output.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;

constexpr int front_left_slot = 0;

struct Figures {
  std::size_t worst_frames = 0;  // mixed between the call and the first sample
  double worst_ms = 0;           // from the call until the first sample's period was mixed
};

// Plays `handle` `plays` times to its end; returns the worst latency of a start.
Figures measure(bass_test::Capture& capture, std::uint32_t handle, int plays) {
  std::vector<std::size_t> called_at;
  std::vector<std::chrono::steady_clock::time_point> call_times;
  std::vector<std::chrono::steady_clock::time_point> first_mixed;
  for (int play = 0; play < plays; ++play) {
    // Calls land at any point of a period.
    std::this_thread::sleep_for(std::chrono::microseconds(700 * play));
    called_at.push_back(capture.frames_mixed());
    call_times.push_back(std::chrono::steady_clock::now());
    BASS_ChannelPlay(handle, 0);
    while (capture.frames_mixed() == called_at.back()) {
    }
    first_mixed.push_back(std::chrono::steady_clock::now());
    while (BASS_ChannelIsActive(handle) != 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
  }
  const std::vector<float> samples = capture.slot(front_left_slot);
  Figures figures;
  for (std::size_t play = 0; play < called_at.size(); ++play) {
    const std::size_t call = called_at[play];
    const auto first = std::find_if(samples.begin() + static_cast<std::ptrdiff_t>(call),
                                    samples.end(), [](float sample) { return sample != 0; });
    // The wait covers the first period after the call; a sound that starts periods later
    // adds those whole periods. Its place within its own period is no extra wait: the
    // period was mixed at once.
    const auto frames = static_cast<std::size_t>(first - samples.begin()) - call;
    const std::size_t later_periods = frames / bass_test::Capture::period_frames;
    const std::chrono::duration<double, std::milli> waited = first_mixed[play] - call_times[play];
    figures.worst_frames = std::max(figures.worst_frames, frames);
    figures.worst_ms =
        std::max(figures.worst_ms,
                 waited.count() + later_periods * bass_test::Capture::period_frames / 48.0);
  }
  return figures;
}

void report(const char* what, const Figures& figures) {
  std::printf("%-38s worst %.2f ms (%zu frames late); one period is %zu frames = %.2f ms\n", what,
              figures.worst_ms, figures.worst_frames, bass_test::Capture::period_frames,
              bass_test::Capture::period_frames / 48.0);
}

}  // namespace

int main() {
  test_support::TemporaryDirectory dir;
  const std::string short_file = bass_test::write_sound(
      dir.file("short.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, bass_test::pattern(4800));
  // Just longer than the part a stream keeps in memory, so that a restart re-reads the file.
  const std::string streamed_file =
      bass_test::write_sound(dir.file("streamed.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100,
                             bass_test::spread(bass_test::pattern(44100 * 21 / 10), 2));

  auto capture = bass_test::Capture::install(40s);
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) return 1;
  const std::uint32_t short_stream =
      BASS_StreamCreateFile(0, short_file.c_str(), 0, 0, bass_test::channel_speakers[0].flag);
  report("start of a short file (20 plays)", measure(*capture, short_stream, 20));
  BASS_StreamFree(short_stream);
  const std::uint32_t streamed =
      BASS_StreamCreateFile(0, streamed_file.c_str(), 0, 0, bass_test::channel_speakers[0].flag);
  report("restart of a streamed file (8 plays)", measure(*capture, streamed, 8));
  BASS_Free();
  return 0;
}
