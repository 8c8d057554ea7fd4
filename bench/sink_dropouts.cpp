// Dropouts while every core is busy (five spinning processes per core): eight streams of
// tones through the library and eight through SDL_mixer, on one private server and one
// recorder. A dropout is a stretch of at least a millisecond in which a speaker carries
// nothing while its tones play.
//
// Both players run on a stereo device with every stream on the left, so that they mix and
// hand on the same frames; SDL cannot take the installation's 7.1 (its slots 6/7 are
// misrouted), so the library's 7.1 output is shown beside them, not compared. The players
// take turns in two rounds, the second in the opposite order, so that none always plays
// first under the load.
//
// The counts are heavy-tailed: under this load a PipeWire server now and then takes nothing
// for two of its cycles from a stream that has its frames ready, and each such stall is a gap
// whatever the player does.
//
//   sink_dropouts [pulseaudio|pipewire|both] [seconds per play, 15 unless told]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "busy_load.h"
#include "sdl_peer.h"
#include "server_choice.h"
#include "sink_recording.h"
#include "sound_servers.h"
#include "speaker_flags.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr float silent_level = 1e-4F;
constexpr std::size_t shortest_gap = 48;  // one millisecond

std::vector<float> tone_of(std::size_t stream, std::size_t frames) {
  return bass_test::tone(300.0 + 70.0 * static_cast<double>(stream), 48000, frames, 0.1F);
}

// Gaps on each speaker between its first and last sound in [from, to), summed over the
// speakers: a gap on one speaker while another sounds counts too.
std::size_t dropouts(const std::vector<std::vector<float>>& channels, std::size_t from,
                     std::size_t to) {
  const auto loud = [](float value) { return std::abs(value) > 10 * silent_level; };
  std::size_t gaps = 0;
  for (const auto& channel : channels) {
    const auto begin =
        channel.begin() + static_cast<std::ptrdiff_t>(std::min(from, channel.size()));
    const auto end = channel.begin() + static_cast<std::ptrdiff_t>(std::min(to, channel.size()));
    const auto first = std::find_if(begin, end, loud);
    const auto last =
        std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), loud)
            .base();
    std::size_t quiet = 0;
    for (auto it = first; it < last; ++it) {
      quiet = std::abs(*it) < silent_level ? quiet + 1 : 0;
      if (quiet == shortest_gap) ++gaps;
    }
  }
  return gaps;
}

struct Span {
  Clock::time_point from;
  Clock::time_point to;
};

enum class Player { ours_stereo, sdl_stereo, ours_seven_one };

// Eight streams on BASS_Init's device with `flags`, each on `flag_of` its number.
Span play_ours(const std::vector<std::string>& paths, std::chrono::seconds length,
               std::uint32_t flags, std::uint32_t (*flag_of)(std::size_t),
               std::uint64_t& underruns) {
  if (BASS_Init(1, 48000, flags, nullptr, nullptr) == 0) {
    throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
  }
  std::vector<std::uint32_t> handles;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    handles.push_back(BASS_StreamCreateFile(0, paths[i].c_str(), 0, 0, flag_of(i)));
  }
  std::this_thread::sleep_for(300ms);
  const Clock::time_point from = Clock::now();
  for (const std::uint32_t handle : handles) BASS_ChannelPlay(handle, 0);
  std::this_thread::sleep_for(length + 1s);
  underruns += bass::underruns();
  BASS_Free();
  return {from, Clock::now()};
}

Span play_sdl(const std::vector<std::vector<float>>& tones, std::chrono::seconds length) {
  sink_bench::SdlPeer peer;
  std::vector<int> sounds;
  for (const auto& tone : tones) sounds.push_back(peer.load_left(tone));
  std::this_thread::sleep_for(300ms);
  const Clock::time_point from = Clock::now();
  for (std::size_t i = 0; i < sounds.size(); ++i) peer.play(sounds[i], static_cast<int>(i));
  std::this_thread::sleep_for(length + 1s);
  return {from, Clock::now()};
}

bool measure(const test_pulse::SoundServerKind& kind, int seconds) {
  if (!kind.installed()) {
    std::fprintf(stderr, "%s is not installed\n", kind.name);
    return false;
  }
  const std::chrono::seconds length(seconds);
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  test_pulse::SinkRecording recording(*server);
  std::this_thread::sleep_for(2s);  // a fresh monitor records nothing at first

  test_support::TemporaryDirectory dir;
  const auto frames = static_cast<std::size_t>(seconds) * 48000;
  std::vector<std::vector<float>> tones;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < bass_test::channel_speakers.size(); ++i) {
    tones.push_back(tone_of(i, frames));
    paths.push_back(bass_test::write_sound(dir.file(std::to_string(i) + ".wav"),
                                           SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                                           tones.back()));
  }
  const auto left = [](std::size_t) { return bass_test::channel_speakers[0].flag; };
  const auto own_speaker = [](std::size_t i) { return bass_test::channel_speakers[i].flag; };

  const unsigned spinners = 5 * std::max(1U, std::thread::hardware_concurrency());
  std::uint64_t underruns[2] = {0, 0};  // stereo, 7.1
  std::vector<std::pair<Player, Span>> plays;
  {
    sink_bench::BusyLoad load(spinners);
    for (const auto& order :
         {std::vector{Player::ours_stereo, Player::sdl_stereo, Player::ours_seven_one},
          std::vector{Player::ours_seven_one, Player::sdl_stereo, Player::ours_stereo}}) {
      for (const Player player : order) {
        if (player == Player::ours_stereo) {
          plays.emplace_back(player, play_ours(paths, length, 0, left, underruns[0]));
        } else if (player == Player::ours_seven_one) {
          plays.emplace_back(
              player, play_ours(paths, length, BASS_INIT_SEVEN_ONE, own_speaker, underruns[1]));
        } else {
          plays.emplace_back(player, play_sdl(tones, length));
        }
      }
    }
  }
  std::this_thread::sleep_for(300ms);

  std::vector<std::vector<float>> heard;
  for (std::size_t i = 0; i < test_pulse::sink_channels.size(); ++i) {
    heard.push_back(recording.channel(i));
  }
  std::size_t gaps[3] = {0, 0, 0};
  for (const auto& [player, span] : plays) {
    gaps[static_cast<int>(player)] +=
        dropouts(heard, recording.frame_at(span.from), recording.frame_at(span.to));
  }
  std::printf("%s, 8 streams, two plays of %d s per player while %u processes spin on %u cores:\n",
              kind.name, seconds, spinners, std::thread::hardware_concurrency());
  std::printf("  dropouts at the sink, stereo: ours %zu (%llu underruns), SDL %zu\n", gaps[0],
              static_cast<unsigned long long>(underruns[0]), gaps[1]);
  std::printf("  dropouts at the sink, ours at 7.1: %zu (%llu underruns)\n", gaps[2],
              static_cast<unsigned long long>(underruns[1]));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 15, 1, measure);
}
