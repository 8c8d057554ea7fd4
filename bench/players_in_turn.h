#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sink_recording.h"

namespace sink_bench {

// One player's device, open for a round: `play` starts its burst at once.
class Player {
 public:
  virtual ~Player() = default;
  virtual void play() = 0;
};

// A player measured in turn with others: how it is opened, and what was heard of it.
struct Contender {
  Contender(std::string name, std::function<std::unique_ptr<Player>()> open,
            std::chrono::milliseconds quiet_before = {})
      : name(std::move(name)), open(std::move(open)), quiet_before(quiet_before) {}

  std::string name;
  std::function<std::unique_ptr<Player>()> open;
  // Kept quiet this much longer before each burst: a player that rests when nothing plays
  // then starts from its rest.
  std::chrono::milliseconds quiet_before;
  std::vector<double> latencies;  // ms from the call to its first sample at the sink
  std::vector<double> round_medians;
  std::size_t unheard = 0;
};

// Plays `rounds` rounds, each player alone in turn (each round starting with the next one, so
// that none always plays first), `triggers` bursts each after a random pause, and times each
// burst's first sample louder than 0.1 on the sink's front left; `after_round` runs between
// rounds.
void play_in_turns(std::vector<Contender>& contenders, const test_pulse::SinkRecording& recording,
                   int rounds, int triggers, const std::function<void()>& after_round = {});

// Prints each contender's median, worst and best, and its rounds' medians; false when some
// burst was never heard.
bool print_contenders(const std::vector<Contender>& contenders);

}  // namespace sink_bench
