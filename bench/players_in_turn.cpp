/*
 * Measures how long each player takes from the call of play to the first loud sample in the sink's
 * recording. play_in_turns opens one player at a time, notes when each burst was started, and
 * looks the bursts up in the recording once that player is closed. The results gather in the
 * contenders themselves, where print_contenders reads them.
 */
#include "players_in_turn.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <thread>

#include "spread.h"

namespace sink_bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr float heard_level = 0.1F;
constexpr auto spacing = 150ms;  // longer than a burst and any latency

// The first frame from `from` on that is heard, or none before `until`.
std::optional<std::size_t> onset(const std::vector<float>& samples, std::size_t from,
                                 std::size_t until) {
  // A window that runs past the end of the recording is cut short there, and counts as silent if
  // nothing was heard by then.
  for (std::size_t frame = from; frame < until && frame < samples.size(); ++frame) {
    if (std::abs(samples[frame]) > heard_level) return frame;
  }
  return std::nullopt;
}

}  // namespace

void play_in_turns(std::vector<Contender>& contenders, const test_pulse::SinkRecording& recording,
                   int rounds, int triggers, const std::function<void()>& after_round) {
  // The fixed seed gives the same sequence of pauses on every run.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pause_us(0, 20000);
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
      // With three contenders, round 0 plays 0, 1, 2 and round 1 plays 1, 2, 0.
      Contender& contender =
          contenders[(turn + static_cast<std::size_t>(round)) % contenders.size()];
      std::vector<Clock::time_point> started;
      {
        const std::unique_ptr<Player> player = contender.open();
        std::this_thread::sleep_for(500ms);  // the device running
        // Each after a random pause, so that triggers land at every point of a period.
        for (int i = 0; i < triggers; ++i) {
          std::this_thread::sleep_for(spacing + contender.quiet_before +
                                      std::chrono::microseconds(pause_us(random)));
          started.push_back(Clock::now());
          player->play();
        }
        // The last burst needs its whole 150 ms search window recorded before the player closes.
        std::this_thread::sleep_for(spacing * 2);
      }
      const std::vector<float> heard = recording.channel(0);
      std::vector<double> these;
      for (const Clock::time_point when : started) {
        // The next burst starts at least 150 ms after this one, so it cannot be found in this
        // window and taken for this one.
        const auto found =
            onset(heard, recording.frame_at(when), recording.frame_at(when + spacing));
        if (!found) {
          // An unheard burst adds no latency; it shows only in this count.
          ++contender.unheard;
          continue;
        }
        these.push_back(bass_bench::milliseconds(recording.time_of(*found) - when));
      }
      contender.latencies.insert(contender.latencies.end(), these.begin(), these.end());
      contender.round_medians.push_back(bass_bench::spread_of(these).median);
    }
    if (after_round) after_round();
  }
}

bool print_contenders(const std::vector<Contender>& contenders) {
  bool all_heard = true;
  for (const Contender& contender : contenders) {
    const bass_bench::Spread all = bass_bench::spread_of(contender.latencies);
    // Best and worst here are the lowest and highest round median, which shows how far the rounds
    // differ.
    const bass_bench::Spread medians = bass_bench::spread_of(contender.round_medians);
    std::printf(
        "  %-17s median %5.1f ms  worst %5.1f ms  best %5.1f ms  round medians %.1f-%.1f%s\n",
        contender.name.c_str(), all.median, all.worst, all.best, medians.best, medians.worst,
        contender.unheard != 0 ? "  (some unheard)" : "");
    all_heard = all_heard && contender.unheard == 0;
  }
  return all_heard;
}

}  // namespace sink_bench
