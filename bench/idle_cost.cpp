// What an installation costs while nothing plays: the sound server and one player with its
// device open and silent, for the library on the output it chooses (a stream of the server's
// own, its name checked in BASS_OutputReport) and on ALSA's default device through the
// server's plugin, beside SDL_mixer at chunks of 512, 256 and 128 frames on each of SDL's
// drivers that reach the server (pulse; on PipeWire, pipewire too), and the server alone.
//
// The CPU is the scheduler's own count in nanoseconds (schedstat), not the stat files' 100 Hz
// ticks, as a share of one core; a wake-up is a voluntary switch of a thread (status), which
// is how often it gave up the CPU to wait for something. Both per thread, summed per process
// and shown per thread name for the player. The players take turns over three rounds, each
// round in another order.
//
// `windows`, on PulseAudio: the Windows bass.dll on WASAPI under wine (wine's pulse driver)
// beside SDL_mixer at the same three chunks on SDL's WASAPI driver under wine (where the
// windows preset built its player, with -DVARDENKOL_WINDOWS_SDL=ON), each player in a wine
// prefix of its own; the player's side is every process of both prefixes (the programs, their
// wineservers and wine's own services), so the row with nothing open shows what wine costs by
// itself.
//
//   idle_cost [pulseaudio|pipewire|both|windows] [seconds per player and round, 6 unless told]

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bass.h"
#include "environment.h"
#include "our_device.h"
#include "process_figures.h"
#include "sdl_peer.h"
#include "sdl_under_wine.h"
#include "server_choice.h"
#include "sound_servers.h"
#include "spread.h"
#include "windows_player.h"

namespace {

using namespace std::chrono_literals;
using bass_bench::ThreadFigures;

constexpr int rounds = 3;

struct Contender {
  Contender(std::string name, std::function<std::shared_ptr<void>()> open)
      : name(std::move(name)), open(std::move(open)) {}

  std::string name;
  std::function<std::shared_ptr<void>()> open;  // what holds the device open
  // A round each.
  std::vector<double> player_cpu;      // % of one core
  std::vector<double> together_cpu;    // server and player
  std::vector<double> player_wakeups;  // per second
  std::vector<double> server_wakeups;
  std::map<std::string, std::vector<double>> wakeups_by_thread;  // the player's, per second
};

// What each thread did between two looks, per second; a thread that began between them
// counts from nothing, one that ended is not seen.
struct Window {
  Window(const std::vector<ThreadFigures>& before, const std::vector<ThreadFigures>& after,
         double seconds) {
    for (const ThreadFigures& now : after) {
      double cpu = now.cpu_seconds;
      double wakeups = static_cast<double>(now.wakeups);
      for (const ThreadFigures& then : before) {
        if (then.tid == now.tid) {
          cpu -= then.cpu_seconds;
          wakeups -= static_cast<double>(then.wakeups);
          break;
        }
      }
      threads.push_back({now.pid, now.name, 100.0 * cpu / seconds, wakeups / seconds});
    }
  }

  struct Thread {
    pid_t pid;
    std::string name;
    double cpu;  // % of one core
    double wakeups;
  };
  std::vector<Thread> threads;
};

// Each contender in turn over the rounds, `seconds` each; `players` names the player's side's
// processes at the start of each look.
void take_turns(std::vector<Contender>& contenders, const test_pulse::SoundServer& server,
                int seconds, const std::function<std::vector<pid_t>()>& players) {
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
      Contender& contender =
          contenders[(turn + static_cast<std::size_t>(round)) % contenders.size()];
      const std::shared_ptr<void> held = contender.open();
      std::this_thread::sleep_for(1s);  // past the device's start
      const std::vector<pid_t> player = players();
      std::vector<pid_t> watched = server.processes();
      watched.insert(watched.end(), player.begin(), player.end());
      const std::vector<ThreadFigures> before = bass_bench::thread_figures(watched);
      const auto wall_before = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(std::chrono::seconds(seconds));
      const std::vector<ThreadFigures> after = bass_bench::thread_figures(watched);
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_before;

      const Window window(before, after, wall.count());
      double player_cpu = 0;
      double server_cpu = 0;
      double player_wakeups = 0;
      double server_wakeups = 0;
      std::map<std::string, double> by_thread;
      for (const Window::Thread& thread : window.threads) {
        if (std::find(player.begin(), player.end(), thread.pid) != player.end()) {
          player_cpu += thread.cpu;
          player_wakeups += thread.wakeups;
          by_thread[thread.name] += thread.wakeups;
        } else {
          server_cpu += thread.cpu;
          server_wakeups += thread.wakeups;
        }
      }
      contender.player_cpu.push_back(player_cpu);
      contender.together_cpu.push_back(player_cpu + server_cpu);
      contender.player_wakeups.push_back(player_wakeups);
      contender.server_wakeups.push_back(server_wakeups);
      for (const auto& [name, wakeups] : by_thread) {
        contender.wakeups_by_thread[name].push_back(wakeups);
      }
    }
  }
}

void print_contenders(const std::vector<Contender>& contenders) {
  for (const Contender& contender : contenders) {
    const bass_bench::Spread together = bass_bench::spread_of(contender.together_cpu);
    std::printf(
        "  %-18s server and player %5.2f (%.2f-%.2f) %%, player %5.2f %%; wake-ups: server"
        " %4.0f, player %4.0f",
        contender.name.c_str(), together.median, together.best, together.worst,
        bass_bench::spread_of(contender.player_cpu).median,
        bass_bench::spread_of(contender.server_wakeups).median,
        bass_bench::spread_of(contender.player_wakeups).median);
    // The player's busy threads; the benchmark's own main thread sleeps once a round.
    const char* separator = " (";
    for (const auto& [name, wakeups] : contender.wakeups_by_thread) {
      const double median = bass_bench::spread_of(wakeups).median;
      if (median < 1) continue;
      std::printf("%s%s %.0f", separator, name.c_str(), median);
      separator = ", ";
    }
    std::printf("%s\n", separator[0] == ',' ? ")" : "");
  }
}

bool measure(const test_pulse::SoundServerKind& kind, int seconds) {
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();

  std::vector<Contender> contenders;
  contenders.emplace_back("server alone", [] { return std::shared_ptr<void>(); });
  for (const sink_bench::OurOutput& output : sink_bench::our_outputs(kind)) {
    contenders.emplace_back("ours " + output.output, [output] {
      return std::make_shared<sink_bench::OurDevice>(output, BASS_INIT_SEVEN_ONE);
    });
  }
  for (const std::string& driver : sink_bench::sdl_drivers(kind)) {
    for (const int chunk : sink_bench::sdl_chunks) {
      contenders.emplace_back("SDL " + driver + " " + std::to_string(chunk), [driver, chunk] {
        return std::make_shared<sink_bench::SdlPeer>(driver.c_str(), chunk);
      });
    }
  }

  take_turns(contenders, *server, seconds, [] { return std::vector<pid_t>{getpid()}; });
  std::printf(
      "%s, idle, %d rounds of %d s (median, and the rounds' range): %% of one core, wake-ups a"
      " second\n",
      kind.name, rounds, seconds);
  print_contenders(contenders);
  return true;
}

bool measure_windows(int seconds) {
  const test_pulse::SoundServerKind& kind = test_pulse::pulseaudio;
  if (!kind.installed()) {
    std::fprintf(stderr, "pulseaudio is not installed\n");
    return false;
  }
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  // Marks the processes the players start, wherever wine puts them.
  const std::string mark = std::to_string(getpid());
  const test_support::EnvironmentInPlace marked({{"VARDENKOL_IDLE_COST", mark}});
  std::unique_ptr<test_windows::WindowsPlayer> wine;
  try {
    wine = std::make_unique<test_windows::WindowsPlayer>(*server);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "the Windows player does not run: %s\n", error.what());
    return false;
  }
  const std::unique_ptr<sink_bench::SdlUnderWine> sdl = sink_bench::SdlUnderWine::start(*server);

  std::vector<Contender> contenders;
  contenders.emplace_back("nothing open", [] { return std::shared_ptr<void>(); });
  contenders.emplace_back("Windows bass.dll", [&] {
    if (wine->ask("init " + std::to_string(BASS_INIT_SEVEN_ONE)).rfind("init 1", 0) != 0) {
      throw std::runtime_error("BASS_Init failed under wine");
    }
    return std::shared_ptr<void>(nullptr, [&](void*) {
      try {
        wine->ask("free");
      } catch (const std::exception&) {
        // The player has died: nothing is left to free, and the run ends on what killed it.
      }
    });
  });
  for (const int chunk : sink_bench::sdl_chunks) {
    if (!sdl) break;
    contenders.emplace_back("SDL wasapi " + std::to_string(chunk), [&, chunk] {
      return std::make_shared<sink_bench::SdlWasapi>(*sdl, chunk);
    });
  }

  take_turns(contenders, *server, seconds,
             [&] { return bass_bench::processes_with("VARDENKOL_IDLE_COST=" + mark); });
  std::printf(
      "PulseAudio under wine, idle, %d rounds of %d s (median, and the rounds' range): %% of"
      " one core, wake-ups a second; the player's side is both wine prefixes\n",
      rounds, seconds);
  print_contenders(contenders);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "windows") {
    // Caught, so that the way out stops the server and the wine prefixes.
    try {
      return measure_windows(argc > 2 ? std::max(2, std::atoi(argv[2])) : 6) ? 0 : 1;
    } catch (const std::exception& error) {
      std::fprintf(stderr, "idle_cost: %s\n", error.what());
      return 1;
    }
  }
  return sink_bench::run_on_chosen_servers(argc, argv, 6, 2, measure);
}
