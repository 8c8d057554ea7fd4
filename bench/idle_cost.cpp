// What an installation costs while nothing plays: the sound server and one player with its
// device open and silent, as a share of one core, for the library beside SDL_mixer at three
// chunk sizes (and on PipeWire SDL_mixer on its PipeWire driver too), and the server alone.
// The players take turns over three rounds, each round in another order.
//
//   idle_cost [pulseaudio|pipewire|both] [seconds per player and round, 6 unless told]

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "process_figures.h"
#include "sdl_peer.h"
#include "server_choice.h"
#include "sound_servers.h"
#include "spread.h"

namespace {

using namespace std::chrono_literals;

constexpr int rounds = 3;

// Holds the library's device open with no stream.
struct OursIdle {
  OursIdle() {
    if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
      throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
    }
  }
  ~OursIdle() { BASS_Free(); }
  OursIdle(const OursIdle&) = delete;
  OursIdle& operator=(const OursIdle&) = delete;
};

struct Contender {
  Contender(std::string name, std::function<std::shared_ptr<void>()> open)
      : name(std::move(name)), open(std::move(open)) {}

  std::string name;
  std::function<std::shared_ptr<void>()> open;  // what holds the device open
  std::vector<double> player;                   // % of one core, a round each
  std::vector<double> together;                 // server and player
};

bool measure(const test_pulse::SoundServerKind& kind, int seconds) {
  if (!kind.installed()) {
    std::fprintf(stderr, "%s is not installed\n", kind.name);
    return false;
  }
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();

  std::vector<Contender> contenders;
  contenders.emplace_back("server alone", [] { return std::shared_ptr<void>(); });
  contenders.emplace_back("ours", [] { return std::make_shared<OursIdle>(); });
  for (const int chunk : {512, 256, 128}) {
    contenders.emplace_back("SDL pulse " + std::to_string(chunk), [chunk] {
      return std::make_shared<sink_bench::SdlPeer>("pulseaudio", chunk);
    });
  }
  if (&kind == &test_pulse::pipewire) {
    contenders.emplace_back("SDL pipewire 512",
                            [] { return std::make_shared<sink_bench::SdlPeer>("pipewire", 512); });
  }

  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
      Contender& contender =
          contenders[(turn + static_cast<std::size_t>(round)) % contenders.size()];
      const std::shared_ptr<void> held = contender.open();
      std::this_thread::sleep_for(1s);  // past the device's start
      const double player_before = bass_bench::process_cpu_seconds();
      const double server_before = bass_bench::process_cpu_seconds(server->processes());
      const auto wall_before = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
      const double player = bass_bench::process_cpu_seconds() - player_before;
      const double on_server = bass_bench::process_cpu_seconds(server->processes()) - server_before;
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_before;
      contender.player.push_back(100.0 * player / wall.count());
      contender.together.push_back(100.0 * (player + on_server) / wall.count());
    }
  }

  std::printf("%s, idle, %d rounds of %d s, %% of one core (median, and the rounds' range):\n",
              kind.name, rounds, seconds);
  for (const Contender& contender : contenders) {
    const bass_bench::Spread player = bass_bench::spread_of(contender.player);
    const bass_bench::Spread together = bass_bench::spread_of(contender.together);
    std::printf("  %-17s server and player %5.1f (%.1f-%.1f), the player's process %5.1f\n",
                contender.name.c_str(), together.median, together.best, together.worst,
                player.median);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 6, 2, measure);
}
