// Dropouts while every core is busy (five spinning processes per core): eight streams of
// tones through the library and eight through SDL_mixer, on one private server and one
// recorder. A dropout is a stretch of at least a millisecond in which a speaker carries
// nothing while its tones play; each speaker's are counted apart.
//
// In stereo, the library and SDL_mixer (its pulse driver, 512-frame chunks) each play the
// eight streams in turn on the left and the right speaker, so that they mix and hand on the
// same frames; SDL cannot take the installation's 7.1 (its slots 6/7 are misrouted). At 7.1
// the library plays each stream on a speaker of its own. The library plays on the output it
// chooses (a stream of the server's own, its name checked in BASS_OutputReport) and on ALSA's
// default device through the server's plugin. Per speaker and minute, stereo and 7.1 compare.
// The players take turns over three rounds, each round in another order, so that none always
// plays first under the load.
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
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "bass.h"
#include "bass/underruns.h"
#include "busy_load.h"
#include "our_device.h"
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

// Gaps on each of `channels` between its first and last sound in [from, to), summed over them:
// a gap on one speaker while another sounds counts too.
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

constexpr int rounds = 3;

// A player of the eight streams, and the sink channel each of them sounds on.
struct Contender {
  std::string name;
  std::function<Span(std::uint64_t& underruns)> play;
  std::vector<std::size_t> sink_channels;  // of each stream
  std::vector<std::size_t> gaps;           // per sink channel, over every round
  std::uint64_t underruns = 0;
};

// Eight streams on BASS_Init's device with `flags`, stream i on `flags_of[i]`.
Span play_ours(const sink_bench::OurOutput& output, const std::vector<std::string>& paths,
               std::chrono::seconds length, std::uint32_t flags,
               const std::vector<std::uint32_t>& flags_of, std::uint64_t& underruns) {
  const sink_bench::OurDevice device(output, flags);
  std::vector<std::uint32_t> handles;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    handles.push_back(BASS_StreamCreateFile(0, paths[i].c_str(), 0, 0, flags_of[i]));
  }
  std::this_thread::sleep_for(300ms);
  const Clock::time_point from = Clock::now();
  for (const std::uint32_t handle : handles) BASS_ChannelPlay(handle, 0);
  std::this_thread::sleep_for(length + 1s);
  underruns += bass::underruns();
  return {from, Clock::now()};
}

Span play_sdl(const std::vector<std::vector<float>>& tones, std::chrono::seconds length) {
  sink_bench::SdlPeer peer;
  std::vector<int> sounds;
  for (std::size_t i = 0; i < tones.size(); ++i) sounds.push_back(peer.load(tones[i], i % 2));
  std::this_thread::sleep_for(300ms);
  const Clock::time_point from = Clock::now();
  for (std::size_t i = 0; i < sounds.size(); ++i) peer.play(sounds[i], static_cast<int>(i));
  std::this_thread::sleep_for(length + 1s);
  return {from, Clock::now()};
}

bool measure(const test_pulse::SoundServerKind& kind, int seconds) {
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
  std::vector<std::uint32_t> stereo_flags;
  std::vector<std::size_t> stereo_channels;
  std::vector<std::uint32_t> own_flags;
  std::vector<std::size_t> own_channels;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    stereo_flags.push_back(bass_test::channel_speakers[i % 2].flag);
    stereo_channels.push_back(i % 2);
    own_flags.push_back(bass_test::channel_speakers[i].flag);
    own_channels.push_back(test_pulse::sink_channel_named(bass_test::channel_speakers[i].name));
  }

  std::vector<Contender> contenders;
  for (const sink_bench::OurOutput& output : sink_bench::our_outputs(kind)) {
    contenders.push_back({"ours " + output.output + " stereo",
                          [&, output](std::uint64_t& underruns) {
                            return play_ours(output, paths, length, 0, stereo_flags, underruns);
                          },
                          stereo_channels,
                          {},
                          0});
  }
  contenders.push_back({"SDL pulse stereo",
                        [&](std::uint64_t& /*underruns*/) { return play_sdl(tones, length); },
                        stereo_channels,
                        {},
                        0});
  for (const sink_bench::OurOutput& output : sink_bench::our_outputs(kind)) {
    contenders.push_back({"ours " + output.output + " 7.1",
                          [&, output](std::uint64_t& underruns) {
                            return play_ours(output, paths, length, BASS_INIT_SEVEN_ONE, own_flags,
                                             underruns);
                          },
                          own_channels,
                          {},
                          0});
  }

  const unsigned spinners = 5 * std::max(1U, std::thread::hardware_concurrency());
  std::vector<std::pair<Contender*, Span>> plays;
  {
    sink_bench::BusyLoad load(spinners);
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t turn = 0; turn < contenders.size(); ++turn) {
        Contender& contender =
            contenders[(turn + static_cast<std::size_t>(round)) % contenders.size()];
        plays.emplace_back(&contender, contender.play(contender.underruns));
      }
    }
  }
  std::this_thread::sleep_for(300ms);

  std::vector<std::vector<float>> heard;
  for (std::size_t i = 0; i < test_pulse::sink_channels.size(); ++i) {
    heard.push_back(recording.channel(i));
  }
  for (Contender& contender : contenders) contender.gaps.assign(heard.size(), 0);
  for (const auto& [contender, span] : plays) {
    // Only the speakers a player plays on: a server may spread a stereo stream faintly over
    // the others, whose faint copies would count as gaps of their own.
    std::vector<std::size_t> sounding = contender->sink_channels;
    std::sort(sounding.begin(), sounding.end());
    sounding.erase(std::unique(sounding.begin(), sounding.end()), sounding.end());
    for (const std::size_t channel : sounding) {
      contender->gaps[channel] +=
          dropouts({heard[channel]}, recording.frame_at(span.from), recording.frame_at(span.to));
    }
  }

  std::printf(
      "%s, 8 streams, %d plays of %d s per player while %u processes spin on %u cores,"
      " dropouts at the sink per speaker:\n",
      kind.name, rounds, seconds, spinners, std::thread::hardware_concurrency());
  const double minutes = rounds * seconds / 60.0;
  for (const Contender& contender : contenders) {
    std::printf("  %-22s", contender.name.c_str());
    std::size_t total = 0;
    std::size_t speakers = 0;
    for (std::size_t channel = 0; channel < heard.size(); ++channel) {
      if (std::find(contender.sink_channels.begin(), contender.sink_channels.end(), channel) ==
          contender.sink_channels.end()) {
        continue;
      }
      std::printf(" %s %zu", test_pulse::sink_channels[channel], contender.gaps[channel]);
      total += contender.gaps[channel];
      ++speakers;
    }
    std::printf("; %.2f per speaker and minute (%llu underruns)\n",
                static_cast<double>(total) / static_cast<double>(speakers) / minutes,
                static_cast<unsigned long long>(contender.underruns));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  return sink_bench::run_on_chosen_servers(argc, argv, 15, 1, measure);
}
