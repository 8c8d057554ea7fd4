// From BASS_ChannelPlay to its first sample at a private PulseAudio server's sink: the Windows
// bass.dll on WASAPI under wine (its PulseAudio driver) against the Linux bass.dll on ALSA's
// default device, on the same server and the same recorder, taking turns in rounds, each
// round in the other order. The spread of the rounds' medians shows how far one round can be
// trusted.
//
// The Windows player is asked over a pipe; its call is timed from the moment the command is
// sent, so its figures hold the pipe's way in as well, shown apart as the round trip of a
// command that does nothing.
//
//   wine_sink_latency [triggers per player and round, at least 10]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "players_in_turn.h"
#include "pulse_server.h"
#include "sink_recording.h"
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
using bass_bench::milliseconds;

constexpr int rounds = 6;
constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;

class Linux : public Player {
 public:
  explicit Linux(const std::string& path) {
    if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
      throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
    }
    handle_ = BASS_StreamCreateFile(0, path.c_str(), 0, 0, front_left);
  }
  ~Linux() override { BASS_Free(); }
  void play() override { BASS_ChannelPlay(handle_, 0); }

 private:
  std::uint32_t handle_ = 0;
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
  ~Windows() override { player_.ask("free"); }
  void play() override { player_.ask("start " + handle_); }

 private:
  test_windows::WindowsPlayer& player_;
  std::string handle_;
};

}  // namespace

int main(int argc, char** argv) {
  const int triggers = argc > 1 ? std::max(10, std::atoi(argv[1])) : 15;
  if (!test_pulse::PulseServer::installed()) {
    std::fprintf(stderr, "pulseaudio is not installed\n");
    return 1;
  }
  test_pulse::PulseServer server;
  const auto environment = server.use_in_this_process();
  std::unique_ptr<test_windows::WindowsPlayer> wine;
  try {
    wine = std::make_unique<test_windows::WindowsPlayer>(server);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the Windows player does not run: %s\n", error.what());
    return 1;
  }
  test_pulse::SinkRecording recording(server);
  std::this_thread::sleep_for(2s);  // a fresh monitor records nothing at first

  test_support::TemporaryDirectory dir;
  const std::string path =
      bass_test::write_sound(dir.file("burst.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 48000,
                             bass_test::tone(1000, 48000, 2400, 0.5F));
  std::vector<Contender> contenders;
  contenders.emplace_back("Linux bass.dll", [&] { return std::make_unique<Linux>(path); });
  contenders.emplace_back("Windows bass.dll",
                          [&] { return std::make_unique<Windows>(*wine, path); });

  std::vector<double> round_trips;
  play_in_turns(contenders, recording, rounds, triggers, [&] {
    const auto from = Clock::now();
    wine->ask("active 0");
    round_trips.push_back(milliseconds(Clock::now() - from));
  });

  std::printf(
      "PulseAudio, %d rounds of %d triggers per library, call to first sample at the sink:\n",
      rounds, triggers);
  const bool all_heard = print_contenders(contenders);
  std::printf("  (a command's round trip to the Windows player: median %.2f ms)\n",
              bass_bench::spread_of(round_trips).median);
  return all_heard ? 0 : 1;
}
