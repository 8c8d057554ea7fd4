// From the call that starts a sound to its first sample at the sound server's sink: the
// library (ALSA's default device) and SDL_mixer at several chunk sizes, each player alone on
// the same private server and the same recorder, on PulseAudio and on PipeWire. The players
// take turns in rounds, each round in another order, so that none always plays first; the
// spread of the rounds' medians shows how far one round can be trusted.
//
// The recorder (SinkRecording) places each recorded frame on the clock of the triggers.
//
//   sink_latency [pulseaudio|pipewire|both] [triggers per player and round, at least 10]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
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

constexpr int rounds = 5;
constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;
constexpr float heard_level = 0.1F;
constexpr auto spacing = 150ms;  // longer than a burst and any latency

// One player's device, open for a round: `play` starts the burst at once.
class Player {
 public:
  virtual ~Player() = default;
  virtual void play() = 0;
};

class Ours : public Player {
 public:
  Ours(const std::string& path, std::uint64_t& underruns) : underruns_(underruns) {
    if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
      throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
    }
    handle_ = BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left);
    if (handle_ == 0) {
      const int error = BASS_ErrorGetCode();
      BASS_Free();
      throw std::runtime_error("BASS_StreamCreateFile failed: " + std::to_string(error));
    }
  }
  ~Ours() override {
    underruns_ += bass::underruns();
    BASS_Free();
  }
  void play() override { BASS_ChannelPlay(handle_, 0); }

 private:
  std::uint64_t& underruns_;
  std::uint32_t handle_ = 0;
};

class Sdl : public Player {
 public:
  Sdl(const char* driver, int chunk, const std::vector<float>& burst)
      : peer_(driver, chunk), sound_(peer_.load_left(burst)) {}
  void play() override { peer_.play(sound_, 0); }

 private:
  sink_bench::SdlPeer peer_;
  int sound_;
};

struct Contender {
  Contender(std::string name, std::function<std::unique_ptr<Player>()> open)
      : name(std::move(name)), open(std::move(open)) {}

  std::string name;
  std::function<std::unique_ptr<Player>()> open;
  std::vector<double> latencies;
  std::vector<double> round_medians;
  std::size_t unheard = 0;
};

// The first frame from `from` on that is heard, or none before `until`.
std::optional<std::size_t> onset(const std::vector<float>& samples, std::size_t from,
                                 std::size_t until) {
  for (std::size_t frame = from; frame < until && frame < samples.size(); ++frame) {
    if (std::abs(samples[frame]) > heard_level) return frame;
  }
  return std::nullopt;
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
  std::uint64_t underruns = 0;
  std::vector<Contender> contenders;
  contenders.emplace_back("ours", [&] { return std::make_unique<Ours>(path, underruns); });
  for (const int chunk : {512, 256, 128}) {
    contenders.emplace_back("SDL pulse " + std::to_string(chunk), [&, chunk] {
      return std::make_unique<Sdl>("pulseaudio", chunk, burst);
    });
  }
  if (&kind == &test_pulse::pipewire) {
    contenders.emplace_back("SDL pipewire 512",
                            [&] { return std::make_unique<Sdl>("pipewire", 512, burst); });
  }

  std::mt19937 random(11);
  std::uniform_int_distribution<int> pause_us(0, 20000);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
      Contender& contender =
          contenders[(turn + static_cast<std::size_t>(round)) % contenders.size()];
      std::vector<Clock::time_point> started;
      {
        const std::unique_ptr<Player> player = contender.open();
        std::this_thread::sleep_for(500ms);  // the device running
        // Each after a random pause, so that triggers land at every point of a period.
        for (int i = 0; i < triggers; ++i) {
          std::this_thread::sleep_for(spacing + std::chrono::microseconds(pause_us(random)));
          started.push_back(Clock::now());
          player->play();
        }
        std::this_thread::sleep_for(spacing * 2);
      }
      const std::vector<float> heard = recording.channel(0);
      std::vector<double> these;
      for (const Clock::time_point when : started) {
        const auto found =
            onset(heard, recording.frame_at(when), recording.frame_at(when + spacing));
        if (!found) {
          ++contender.unheard;
          continue;
        }
        these.push_back(milliseconds(recording.time_of(*found) - when));
      }
      contender.latencies.insert(contender.latencies.end(), these.begin(), these.end());
      contender.round_medians.push_back(bass_bench::spread_of(these).median);
    }
  }

  std::printf(
      "%s, %d rounds of %d triggers per player, each alone, call to first sample at the"
      " sink:\n",
      kind.name, rounds, triggers);
  bool all_heard = true;
  for (const Contender& contender : contenders) {
    const bass_bench::Spread all = bass_bench::spread_of(contender.latencies);
    const bass_bench::Spread medians = bass_bench::spread_of(contender.round_medians);
    std::printf(
        "  %-17s median %5.1f ms  worst %5.1f ms  best %5.1f ms  round medians %.1f-%.1f%s\n",
        contender.name.c_str(), all.median, all.worst, all.best, medians.best, medians.worst,
        contender.unheard != 0 ? "  (some unheard)" : "");
    all_heard = all_heard && contender.unheard == 0;
  }
  std::printf("  (%llu underruns of the library's device)\n",
              static_cast<unsigned long long>(underruns));
  return all_heard;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 15, 10, measure);
}
