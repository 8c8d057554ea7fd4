// From the call that starts a sound to its first sample at the sound server's sink: the
// library (ALSA's default device through the pulse plugin) and SDL_mixer in turn, on the
// same private server and the same recorder, on PulseAudio and on PipeWire.
//
// The recorder (SinkRecording) places each recorded frame on the clock of the triggers.
//
//   sink_latency [pulseaudio|pipewire|both] [triggers per player, at least 50]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "sdl_peer.h"
#include "server_choice.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "spread.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bass_bench::milliseconds;

constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;
constexpr float heard_level = 0.1F;
constexpr auto spacing = 150ms;  // longer than a burst and any latency

struct Trigger {
  bool ours;
  Clock::time_point when;
};

// The first frame from `from` on that is heard, or none before `until`.
std::optional<std::size_t> onset(const std::vector<float>& samples, std::size_t from,
                                 std::size_t until) {
  for (std::size_t frame = from; frame < until && frame < samples.size(); ++frame) {
    if (std::abs(samples[frame]) > heard_level) return frame;
  }
  return std::nullopt;
}

void print(const char* who, const bass_bench::Spread& f, std::size_t unheard) {
  std::printf("  %-8s median %5.1f ms  worst %5.1f ms  best %5.1f ms%s\n", who, f.median, f.worst,
              f.best, unheard != 0 ? "  (some unheard)" : "");
}

bool measure(const test_pulse::SoundServerKind& kind, int triggers) {
  if (!kind.installed()) {
    std::fprintf(stderr, "%s is not installed\n", kind.name);
    return false;
  }
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  test_pulse::SinkRecording recording(*server);
  std::this_thread::sleep_for(2s);  // a fresh monitor records nothing at first

  test_support::TemporaryDirectory dir;
  const std::vector<float> burst = bass_test::tone(1000, 48000, 2400, 0.5F);
  const std::string path = bass_test::write_sound(dir.file("burst.wav"),
                                                  SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000, burst);
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
    std::fprintf(stderr, "BASS_Init failed: %d\n", BASS_ErrorGetCode());
    return false;
  }
  const std::uint32_t ours = BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left);
  if (ours == 0) {
    std::fprintf(stderr, "BASS_StreamCreateFile failed: %d\n", BASS_ErrorGetCode());
    BASS_Free();
    return false;
  }
  std::vector<Trigger> done;
  {
    sink_bench::SdlPeer peer;
    const int peers = peer.load_left(burst);
    std::this_thread::sleep_for(500ms);  // both devices running

    // Taking turns, each after a random pause, so that triggers land at every point of a
    // period of either player.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pause_us(0, 20000);
    for (int i = 0; i < 2 * triggers; ++i) {
      std::this_thread::sleep_for(spacing + std::chrono::microseconds(pause_us(random)));
      const bool is_ours = i % 2 == 0;
      const Clock::time_point when = Clock::now();
      if (is_ours) {
        BASS_ChannelPlay(ours, 0);
      } else {
        peer.play(peers, 0);
      }
      done.push_back({is_ours, when});
    }
    std::this_thread::sleep_for(spacing * 2);
  }
  const std::uint64_t underruns = bass::underruns();
  BASS_Free();

  const std::vector<float> front_left_heard = recording.channel(0);
  std::vector<double> latencies[2];
  std::size_t unheard[2] = {0, 0};
  for (const Trigger& trigger : done) {
    const auto found = onset(front_left_heard, recording.frame_at(trigger.when),
                             recording.frame_at(trigger.when + spacing));
    if (!found) {
      ++unheard[trigger.ours];
      continue;
    }
    latencies[trigger.ours].push_back(milliseconds(recording.time_of(*found) - trigger.when));
  }
  const bass_bench::Spread own = bass_bench::spread_of(latencies[1]);
  const bass_bench::Spread sdl = bass_bench::spread_of(latencies[0]);
  std::printf("%s, %d triggers each, call to first sample at the sink:\n", kind.name, triggers);
  print("ours", own, unheard[1]);
  std::printf("           (%llu underruns of the library's device)\n",
              static_cast<unsigned long long>(underruns));
  print("SDL", sdl, unheard[0]);
  std::printf("  ours/SDL: median %.2f  worst %.2f\n", own.median / sdl.median,
              own.worst / sdl.worst);
  return unheard[1] == 0 && unheard[0] == 0;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 60, 50, measure);
}
