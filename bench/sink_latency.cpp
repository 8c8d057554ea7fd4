// From the call that starts a sound to its first sample at the sound server's sink, each
// player alone on the same private server and the same recorder. On PulseAudio and on
// PipeWire: the library on the output it chooses there (a stream of the server's own, its
// name checked in BASS_OutputReport) and on ALSA's default device through the server's
// plugin, beside SDL_mixer at chunks of 512, 256 and 128 frames on each of SDL's drivers that
// reach the server (its pulse driver; on PipeWire its PipeWire driver too).
//
// `windows`, on PulseAudio: the Windows bass.dll on WASAPI under wine (wine's pulse driver),
// its starts while it plays and from its rest, beside the Linux one on its own choice and
// beside SDL_mixer on SDL's WASAPI driver under wine at chunks of 512, 256 and 128 frames
// (where the windows preset built its player, with -DVARDENKOL_WINDOWS_SDL=ON). The Windows players
// are asked over a pipe; a call is timed from the moment the command is sent, so their figures hold
// the pipe's way in as well, shown apart as the round trip of a command that does nothing.
//
// The players take turns in rounds, each round in another order, so that none always plays
// first; the spread of the rounds' medians shows how far one round can be trusted. The
// recorder (SinkRecording) places each recorded frame on the clock of the triggers.
//
//   sink_latency [pulseaudio|pipewire|both|windows] [triggers per player and round, >= 10]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "our_device.h"
#include "players_in_turn.h"
#include "sdl_peer.h"
#include "sdl_under_wine.h"
#include "server_choice.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "spread.h"
#include "temporary_directory.h"
#include "wav_files.h"
#include "windows_player.h"

namespace {

using namespace std::chrono_literals;
using sink_bench::Contender;
using sink_bench::play_in_turns;
using sink_bench::Player;
using sink_bench::print_contenders;
using Clock = std::chrono::steady_clock;

constexpr int rounds = 5;
constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;

class Ours : public Player {
 public:
  Ours(const sink_bench::OurOutput& output, const std::string& path, std::uint64_t& underruns)
      : device_(output, BASS_INIT_SEVEN_ONE), underruns_(underruns) {
    handle_ = BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left);
    if (handle_ == 0) {
      throw std::runtime_error("BASS_StreamCreateFile failed: " +
                               std::to_string(BASS_ErrorGetCode()));
    }
  }
  ~Ours() override { underruns_ += bass::underruns(); }
  void play() override { BASS_ChannelPlay(handle_, 0); }

 private:
  sink_bench::OurDevice device_;
  std::uint64_t& underruns_;
  std::uint32_t handle_ = 0;
};

class Sdl : public Player {
 public:
  Sdl(const std::string& driver, int chunk, const std::vector<float>& burst)
      : peer_(driver.c_str(), chunk), sound_(peer_.load(burst)) {}
  void play() override { peer_.play(sound_, 0); }

 private:
  sink_bench::SdlPeer peer_;
  int sound_;
};

class Windows : public Player {
 public:
  Windows(test_windows::WindowsPlayer& player, const std::string& path) : player_(player) {
    if (player_.ask("init " + std::to_string(BASS_INIT_SEVEN_ONE)).rfind("init 1", 0) != 0) {
      throw std::runtime_error("BASS_Init failed under wine");
    }
    const std::string created =
        player_.ask("stream " + test_windows::WindowsPlayer::windows_path(path) + " " +
                    std::to_string(front_left));
    handle_ = created.substr(7, created.find(' ', 7) - 7);
  }
  ~Windows() override {
    try {
      player_.ask("free");
    } catch (const std::exception&) {
      // The player has died: nothing is left to free, and the run ends on what killed it.
    }
  }
  void play() override { player_.ask("start " + handle_); }

 private:
  test_windows::WindowsPlayer& player_;
  std::string handle_;
};

// The burst every player plays, and its file for the libraries.
struct Burst {
  Burst()
      : samples(bass_test::tone(1000, 48000, 2400, 0.5F)),
        path(bass_test::write_sound(dir.file("burst.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1,
                                    48000, samples)) {}

  test_support::TemporaryDirectory dir;
  std::vector<float> samples;
  std::string path;
};

bool measure(const test_pulse::SoundServerKind& kind, int triggers) {
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  test_pulse::SinkRecording recording(*server);
  std::this_thread::sleep_for(2s);  // a fresh monitor records nothing at first

  const Burst burst;
  // Each of ours, by name.
  std::map<std::string, std::uint64_t> underruns;
  std::vector<Contender> contenders;
  for (const sink_bench::OurOutput& output : sink_bench::our_outputs(kind)) {
    const std::string name = "ours " + output.output;
    contenders.emplace_back(name, [&, output, name] {
      return std::make_unique<Ours>(output, burst.path, underruns[name]);
    });
  }
  // The library rests after half a second with nothing to play: its starts from there.
  const sink_bench::OurOutput own = sink_bench::our_outputs(kind).front();
  const std::string rested = "ours " + own.output + " rested";
  contenders.emplace_back(
      rested, [&] { return std::make_unique<Ours>(own, burst.path, underruns[rested]); }, 700ms);
  for (const std::string& driver : sink_bench::sdl_drivers(kind)) {
    for (const int chunk : sink_bench::sdl_chunks) {
      contenders.emplace_back("SDL " + driver + " " + std::to_string(chunk), [&, driver, chunk] {
        return std::make_unique<Sdl>(driver, chunk, burst.samples);
      });
    }
  }

  play_in_turns(contenders, recording, rounds, triggers);

  std::printf(
      "%s, %d rounds of %d triggers per player, each alone, call to first sample at the"
      " sink:\n",
      kind.name, rounds, triggers);
  const bool all_heard = print_contenders(contenders);
  std::printf("  underruns of the library's devices:");
  for (const auto& [name, count] : underruns) {
    std::printf(" %s %llu;", name.c_str(), static_cast<unsigned long long>(count));
  }
  std::printf("\n");
  return all_heard;
}

bool measure_windows(int triggers) {
  const test_pulse::SoundServerKind& kind = test_pulse::pulseaudio;
  if (!kind.installed()) {
    std::fprintf(stderr, "pulseaudio is not installed\n");
    return false;
  }
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  std::unique_ptr<test_windows::WindowsPlayer> wine;
  try {
    wine = std::make_unique<test_windows::WindowsPlayer>(*server);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the Windows player does not run: %s\n", error.what());
    return false;
  }
  test_pulse::SinkRecording recording(*server);
  std::this_thread::sleep_for(2s);

  const Burst burst;
  std::uint64_t underruns = 0;
  const sink_bench::OurOutput linux_output = sink_bench::our_outputs(kind).front();
  std::vector<Contender> contenders;
  contenders.emplace_back("Linux bass.dll", [&] {
    return std::make_unique<Ours>(linux_output, burst.path, underruns);
  });
  contenders.emplace_back("Windows bass.dll",
                          [&] { return std::make_unique<Windows>(*wine, burst.path); });
  // Its starts from the rest it takes after half a second with nothing to play.
  contenders.emplace_back(
      "Windows bass.dll rested", [&] { return std::make_unique<Windows>(*wine, burst.path); },
      700ms);
  const std::unique_ptr<sink_bench::SdlUnderWine> sdl = sink_bench::SdlUnderWine::start(*server);
  for (const int chunk : sink_bench::sdl_chunks) {
    if (!sdl) break;
    contenders.emplace_back("SDL wasapi " + std::to_string(chunk), [&, chunk] {
      return std::make_unique<sink_bench::SdlWasapi>(*sdl, chunk, burst.path);
    });
  }

  std::vector<double> round_trips;
  std::vector<double> sdl_round_trips;
  play_in_turns(contenders, recording, rounds, triggers, [&] {
    auto from = Clock::now();
    wine->ask("active 0");
    round_trips.push_back(bass_bench::milliseconds(Clock::now() - from));
    if (!sdl) return;
    from = Clock::now();
    sdl->ask("playing");
    sdl_round_trips.push_back(bass_bench::milliseconds(Clock::now() - from));
  });

  std::printf(
      "PulseAudio, %d rounds of %d triggers per library, call to first sample at the sink"
      " (Linux on %s):\n",
      rounds, triggers, linux_output.output.c_str());
  const bool all_heard = print_contenders(contenders);
  std::printf("  (a command's round trip to the Windows player: median %.2f ms",
              bass_bench::spread_of(round_trips).median);
  if (sdl) {
    std::printf("; to the SDL player: %.2f ms", bass_bench::spread_of(sdl_round_trips).median);
  }
  std::printf(")\n");
  return all_heard;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "windows") {
    // Caught, so that the way out stops the server and the wine prefixes.
    try {
      return measure_windows(argc > 2 ? std::max(10, std::atoi(argv[2])) : 15) ? 0 : 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "sink_latency: %s\n", error.what());
      return 1;
    }
  }
  return sink_bench::run_on_chosen_servers(argc, argv, 15, 10, measure);
}
