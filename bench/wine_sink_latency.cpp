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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "pulse_server.h"
#include "sink_recording.h"
#include "speaker_flags.h"
#include "spread.h"
#include "temporary_directory.h"
#include "wav_files.h"
#include "windows_player.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using bass_bench::milliseconds;

constexpr int rounds = 6;
constexpr std::uint32_t front_left = bass_test::channel_speakers[0].flag;
constexpr float heard_level = 0.1F;
constexpr auto spacing = 150ms;  // longer than a burst and any latency

// One library's device, open for a round: `play` starts the burst at once.
class Player {
 public:
  virtual ~Player() = default;
  virtual void play() = 0;
};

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
    const std::string created = player_.ask(
        "stream " + test_windows::WindowsPlayer::windows_path(path) + " " +
        std::to_string(front_left));
    handle_ = created.substr(7, created.find(' ', 7) - 7);
  }
  ~Windows() override { player_.ask("free"); }
  void play() override { player_.ask("start " + handle_); }

 private:
  test_windows::WindowsPlayer& player_;
  std::string handle_;
};

struct Contender {
  std::string name;
  std::function<std::unique_ptr<Player>()> open;
  std::vector<double> latencies;
  std::vector<double> round_medians;
  std::size_t unheard = 0;
};

std::optional<std::size_t> onset(const std::vector<float>& samples, std::size_t from,
                                 std::size_t until) {
  for (std::size_t frame = from; frame < until && frame < samples.size(); ++frame) {
    if (std::abs(samples[frame]) > heard_level) return frame;
  }
  return std::nullopt;
}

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
  contenders.push_back({"Linux bass.dll", [&] { return std::make_unique<Linux>(path); }, {}, {}, 0});
  contenders.push_back(
      {"Windows bass.dll", [&] { return std::make_unique<Windows>(*wine, path); }, {}, {}, 0});

  std::vector<double> round_trips;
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
    const auto from = Clock::now();
    wine->ask("active 0");
    round_trips.push_back(milliseconds(Clock::now() - from));
  }

  std::printf("PulseAudio, %d rounds of %d triggers per library, call to first sample at the sink:\n",
              rounds, triggers);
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
  std::printf("  (a command's round trip to the Windows player: median %.2f ms)\n",
              bass_bench::spread_of(round_trips).median);
  return all_heard ? 0 : 1;
}
