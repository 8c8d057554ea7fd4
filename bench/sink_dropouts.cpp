// Dropouts while every core is busy: eight streams of 30-second tones through the library,
// then eight through SDL_mixer, under the same load (five spinning processes per core), on
// one private server and one recorder. A dropout is a stretch of at least a millisecond in
// which the sink carries nothing while the tones play.
//
//   sink_dropouts pulseaudio|pipewire [seconds per player, 30 unless told]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "busy_load.h"
#include "sdl_peer.h"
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

// Gaps in the sum of the sink's levels between the first and the last sound in [from, to).
std::size_t dropouts(const std::vector<std::vector<float>>& channels, std::size_t from,
                     std::size_t to) {
  std::vector<float> level;
  for (std::size_t frame = from; frame < to && frame < channels[0].size(); ++frame) {
    float sum = 0;
    for (const auto& channel : channels) sum += std::abs(channel[frame]);
    level.push_back(sum);
  }
  const auto loud = [](float value) { return value > 10 * silent_level; };
  const auto first = std::find_if(level.begin(), level.end(), loud);
  const auto last = std::find_if(level.rbegin(), level.rend(), loud).base();
  std::size_t gaps = 0;
  std::size_t quiet = 0;
  for (auto it = first; it < last; ++it) {
    quiet = *it < silent_level ? quiet + 1 : 0;
    if (quiet == shortest_gap) ++gaps;
  }
  return gaps;
}

struct Span {
  Clock::time_point from;
  Clock::time_point to;
};

Span play_ours(const std::vector<std::string>& paths, std::chrono::seconds length,
               std::uint64_t& late) {
  if (BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr) == 0) {
    throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
  }
  std::vector<std::uint32_t> handles;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    handles.push_back(
        BASS_StreamCreateFile(0, paths[i].c_str(), 0, 0, bass_test::channel_speakers[i].flag));
  }
  std::this_thread::sleep_for(300ms);
  const Clock::time_point from = Clock::now();
  for (const std::uint32_t handle : handles) BASS_ChannelPlay(handle, 0);
  std::this_thread::sleep_for(length + 1s);
  late = bass::underruns();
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

int run(const test_pulse::SoundServerKind& kind, std::chrono::seconds length) {
  if (!kind.installed()) {
    std::fprintf(stderr, "%s is not installed\n", kind.name);
    return 1;
  }
  const auto server = kind.start();
  const auto environment = server->use_in_this_process();
  test_pulse::SinkRecording recording(*server);
  std::this_thread::sleep_for(2s);  // a fresh monitor records nothing at first

  test_support::TemporaryDirectory dir;
  const auto frames = static_cast<std::size_t>(length.count()) * 48000;
  std::vector<std::vector<float>> tones;
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < bass_test::channel_speakers.size(); ++i) {
    tones.push_back(tone_of(i, frames));
    paths.push_back(bass_test::write_sound(dir.file(std::to_string(i) + ".wav"),
                                           SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 48000,
                                           tones.back()));
  }

  const unsigned spinners = 5 * std::max(1U, std::thread::hardware_concurrency());
  std::uint64_t late = 0;
  Span ours;
  Span sdl;
  {
    sink_bench::BusyLoad load(spinners);
    ours = play_ours(paths, length, late);
    sdl = play_sdl(tones, length);
  }
  std::this_thread::sleep_for(300ms);

  std::vector<std::vector<float>> heard;
  for (std::size_t i = 0; i < test_pulse::sink_channels.size(); ++i) {
    heard.push_back(recording.channel(i));
  }
  const std::size_t own =
      dropouts(heard, recording.frame_at(ours.from), recording.frame_at(ours.to));
  heard.resize(2);  // the peer plays on the front pair only
  const std::size_t peer =
      dropouts(heard, recording.frame_at(sdl.from), recording.frame_at(sdl.to));
  std::printf("%s, 8 streams of %lld s each while %u processes spin on %u cores:\n", kind.name,
              static_cast<long long>(length.count()), spinners,
              std::thread::hardware_concurrency());
  std::printf(
      "  dropouts at the sink: ours %zu, SDL %zu (the library's device got late %llu"
      " times)\n",
      own, peer, static_cast<unsigned long long>(late));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string which = argc > 1 ? argv[1] : "";
  const std::chrono::seconds length(argc > 2 ? std::max(1, std::atoi(argv[2])) : 30);
  if (which == "pulseaudio") return run(test_pulse::pulseaudio, length);
  if (which == "pipewire") return run(test_pulse::pipewire, length);
  std::fprintf(stderr, "usage: sink_dropouts pulseaudio|pipewire [seconds]\n");
  return 2;
}
