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
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "players_in_turn.h"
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
using sink_bench::Contender;
using sink_bench::play_in_turns;
using sink_bench::Player;
using sink_bench::print_contenders;
using Clock = std::chrono::steady_clock;
using bass_bench::milliseconds;

constexpr int rounds = 5;
constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;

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

bool measure(const test_pulse::SoundServerKind& kind, int triggers) {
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

  play_in_turns(contenders, recording, rounds, triggers);

  std::printf(
      "%s, %d rounds of %d triggers per player, each alone, call to first sample at the"
      " sink:\n",
      kind.name, rounds, triggers);
  const bool all_heard = print_contenders(contenders);
  std::printf("  (%llu underruns of the library's device)\n",
              static_cast<unsigned long long>(underruns));
  return all_heard;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 15, 10, measure);
}
