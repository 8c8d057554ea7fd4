// End to end, from a sensor frame's last byte written on the pseudo-terminal to its sound's
// first sample heard on the sound server: the median and the worst of 100 triggers (unless
// told), with the real program, bass.dll and a private sound server, as the end-to-end tests
// run: bass.dll plays through the server's own stream (PulseAudio's or PipeWire's).
//
//   e2e_latency [pulseaudio|pipewire|both] [triggers]

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "box_driver.h"
#include "program_directory.h"
#include "server_choice.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "spread.h"
#include "tones.h"

namespace {

using namespace std::chrono_literals;
using namespace e2e;

bool Run(const test_pulse::SoundServerKind& kind, int triggers) {
  const auto server = kind.start();
  test_pulse::SinkRecording recording(*server);
  ProgramDirectory directory(0.1);
  BoxDriver box(directory.path(), Clock::duration::zero());
  RunningProgram program(directory, *server);
  if (!box.waitConnected(20s)) {
    std::fprintf(stderr, "no handshake\n%s", program.errors().c_str());
    return false;
  }
  std::this_thread::sleep_for(1s);  // the start-up's test run is long over

  // A random pause before each trigger, so that frames land at every point of the tick.
  std::mt19937 random(42);
  std::uniform_int_distribution<int> pause(0, 49);
  std::vector<Clock::time_point> written;
  for (int trigger = 0; trigger < triggers; ++trigger) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    const auto sent = box.sendMask(0x01);
    if (!sent) return std::fprintf(stderr, "frame not sent\n"), false;
    written.push_back(*sent);
    std::this_thread::sleep_for(60ms);  // shorter than the sound: one start
    box.sendMask(0x00);
    std::this_thread::sleep_for(200ms);
  }
  std::this_thread::sleep_for(300ms);

  std::vector<HeardSound> heard;
  for (const HeardSound& sound : FindSounds(recording.frames()))
    if (sound.sinkChannel == SinkChannelOf(0)) heard.push_back(sound);
  // The first is channel 0's turn in the start-up's test run.
  if (heard.size() != static_cast<std::size_t>(triggers) + 1) {
    std::fprintf(stderr, "heard %zu sounds on front-left for %d triggers\n", heard.size(),
                 triggers);
    return false;
  }
  std::vector<double> latencies;
  for (int trigger = 0; trigger < triggers; ++trigger) {
    const auto latency = recording.time_of(heard[trigger + 1].start) - written[trigger];
    latencies.push_back(bass_bench::milliseconds(latency));
  }
  const bass_bench::Spread spread = bass_bench::spread_of(latencies);
  std::printf(
      "%s, frame written to first sample heard, %d triggers: median %.1f ms, worst %.1f ms"
      " (best %.1f ms)\n",
      kind.name, triggers, spread.median, spread.worst, spread.best);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 100, 10, Run);
}
