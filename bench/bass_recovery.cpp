// How soon the library plays again after the sound server comes back: the server is stopped
// while the library has it open, started again at the same address, and a play is tried
// every few milliseconds from the moment it accepts clients, as a sensor that stays active
// would. Two times per restart, from the server's return: until the library takes the play,
// and until its first sample is heard at the sink. That is recorded from the monitor by a
// recorder started at the same moment and placed on the same clock as in sink_latency. A
// fresh server's monitor may deliver nothing for a second or more, so the sound is placed
// by its last sample, which comes long after: it began a tone's length before.
//
//   bass_recovery [pulseaudio|pipewire|both] [restarts, default 7]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "server_choice.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "spread.h"
#include "temporary_directory.h"
#include "wait_until.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bass_bench::milliseconds;

constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;
constexpr float heard_level = 0.1F;
constexpr std::size_t tone_frames = 48000 * 3;  // ends after any recorder has started
constexpr auto play_retry = 5ms;
constexpr auto patience = 20s;

// Tries `condition` every few milliseconds, as a sensor that stays active would.
template <typename Condition>
bool wait_for(Condition&& condition) {
  return test_support::WaitUntil(std::forward<Condition>(condition), patience, play_retry);
}

// When the last sound recorded so far began: a tone's length before its last sample.
std::optional<Clock::time_point> heard_start(const test_pulse::SinkRecording& recording) {
  const std::vector<float> frames = recording.frames();
  const std::size_t channels = test_pulse::sink_channels.size();
  for (std::size_t frame = frames.size() / channels; frame-- > 0;) {
    if (std::abs(frames[frame * channels]) > heard_level) {
      const auto length = std::chrono::duration_cast<Clock::duration>(
          std::chrono::duration<double>(static_cast<double>(tone_frames - 1) / 48000));
      return recording.time_of(frame) - length;
    }
  }
  return std::nullopt;
}

void print(const char* what, std::vector<double> times) {
  if (times.empty()) {
    std::printf("  %-28s none measured\n", what);
    return;
  }
  const bass_bench::Spread spread = bass_bench::spread_of(times);
  std::printf("  %-28s median %6.0f ms  worst %6.0f ms  best %6.0f ms  (%zu)\n", what,
              spread.median, spread.worst, spread.best, times.size());
}

bool measure(const test_pulse::SoundServerKind& kind, int restarts) {
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  test_support::TemporaryDirectory dir;
  const std::string path =
      bass_test::write_sound(dir.file("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000,
                             bass_test::tone(1000, 48000, tone_frames, 0.5F));
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
    std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
    return false;
  }
  const std::uint32_t tone = BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left);
  std::vector<double> taken;
  std::vector<double> heard;
  std::vector<double> settled_delay;
  int unmeasured = 0;
  for (int restart = 0; restart < restarts && tone != 0; ++restart) {
    server->stop();
    // The library has noticed once a play is refused for want of a device.
    const bool noticed = wait_for([tone] {
      return BASS_ChannelPlay(tone, 0) == 0 && BASS_ErrorGetCode() == BASS_ERR_NO_OUTPUT;
    });
    if (!noticed) {
      std::fprintf(stderr, "the library never noticed the server go\n");
      break;
    }
    server->start();
    const Clock::time_point back = Clock::now();
    std::atomic<bool> played{false};
    Clock::time_point accepted;
    std::thread player([&] {
      played = wait_for([tone] { return BASS_ChannelPlay(tone, 0) == 1; });
      accepted = Clock::now();
    });
    test_pulse::SinkRecording recording(*server);
    player.join();
    if (!played) {
      std::fprintf(stderr, "no play was taken after the server returned\n");
      break;
    }
    taken.push_back(milliseconds(accepted - back));
    wait_for([tone] { return BASS_ChannelIsActive(tone) == 0; });
    std::this_thread::sleep_for(300ms);  // the rest of the sound through the buffers
    const auto first_start = heard_start(recording);
    // The same sound once more on the settled server, through the same recorder: its delay
    // shows what the recorder itself adds to the figure above.
    const Clock::time_point settled = Clock::now();
    BASS_ChannelPlay(tone, 0);
    wait_for([tone] { return BASS_ChannelIsActive(tone) == 0; });
    std::this_thread::sleep_for(300ms);
    const auto second_start = heard_start(recording);
    if (!first_start || !second_start || *second_start <= *first_start) {
      ++unmeasured;
      continue;
    }
    heard.push_back(milliseconds(*first_start - back));
    settled_delay.push_back(milliseconds(*second_start - settled));
  }
  BASS_Free();
  std::printf("%s, %d restarts, from the server's return:\n", kind.name, restarts);
  print("to the play taken", taken);
  print("to its first sample heard", heard);
  print("a settled play, call to heard", settled_delay);
  if (unmeasured != 0) std::printf("  %d not heard to their end\n", unmeasured);
  return static_cast<int>(taken.size()) == restarts;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 7, 1, measure);
}
