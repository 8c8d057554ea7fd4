/*
 * Writes tones whose pitch encodes a program channel and recovers them from a recording of the
 * sink. FindSounds splits each sink channel into stretches of sound and turns each stretch's
 * frequency back into a channel number through PitchOf, so writing and recognising share one
 * formula. The waiting functions poll: each round analyses the whole recording again from its
 * start, and when patience runs out they return what the last round found.
 */
#include "tones.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "pulse_server.h"
#include "sink_recording.h"
#include "tone_levels.h"
#include "wait_until.h"
#include "wav_files.h"

namespace e2e {
namespace {

constexpr int kFileRate = 44100;
constexpr float kLevel = 0.5F;
// Samples near a tone's zero crossings fall below this too, so one quiet sample doesn't end a
// sound; only a run of them does.
constexpr float kSounding = 0.02F;

// Pitches lie 110 Hz apart, so a tolerance of 40 leaves at most one match: 725 Hz is channel 4
// (740 Hz), while 685 Hz is none.
int NearestChannel(double frequency) {
  for (int channel = 0; channel < kChannels; ++channel)
    if (std::abs(frequency - PitchOf(channel)) < 40) return channel;
  return -1;
}

// Counting zero crossings is plenty for one clean tone. The silence that wine puts into an
// underrun under load is left out: it would stretch the tone and lower its pitch.
double FrequencyOf(const std::vector<float>& samples, std::size_t start, std::size_t end) {
  const std::vector<float> tone =
      bass_test::without_gaps({samples.begin() + static_cast<std::ptrdiff_t>(start),
                               samples.begin() + static_cast<std::ptrdiff_t>(end)});
  std::size_t crossings = 0;
  for (std::size_t at = 1; at < tone.size(); ++at)
    if ((tone[at - 1] < 0) != (tone[at] < 0)) ++crossings;
  // Two crossings make one cycle: 60 in 4800 frames are 30 cycles in 0.1 s, or 300 Hz. An empty
  // tone yields 0, which matches no channel.
  return tone.empty() ? 0.0 : crossings / 2.0 * kSinkRate / static_cast<double>(tone.size());
}

}  // namespace

double PitchOf(int channel) {
  return 300.0 + 110.0 * channel;
}

void WriteSound(const std::string& path, int channel, double seconds) {
  std::vector<float> samples = bass_test::tone(
      PitchOf(channel), kFileRate, static_cast<std::size_t>(seconds * kFileRate), kLevel);
  // 1764 zero samples, 40 ms: longer than the default ending silence of 10 ms, so back-to-back
  // plays count as two sounds.
  samples.resize(samples.size() + kFileRate / 25, 0.0F);
  bass_test::write_sound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, kFileRate, samples);
}

std::vector<HeardSound> FindSounds(const std::vector<float>& frames, std::size_t endingSilence) {
  std::vector<HeardSound> sounds;
  for (std::size_t sink = 0; sink < test_pulse::sink_channels.size(); ++sink) {
    const std::vector<float> samples = test_pulse::sink_channel(frames, sink);
    std::size_t at = 0;
    while (at < samples.size()) {
      if (std::abs(samples[at]) < kSounding) {
        ++at;
        continue;
      }
      const std::size_t start = at;
      std::size_t lastSounding = at;
      // Stops once endingSilence frames have passed since the last sounding one, or where the
      // recording ends. A sound still playing is therefore reported too, with its end so far and a
      // pitch judged from what has arrived.
      for (; at < samples.size() && at - lastSounding < endingSilence; ++at)
        if (std::abs(samples[at]) >= kSounding) lastSounding = at;
      const std::size_t end = lastSounding + 1;
      sounds.push_back({sink, NearestChannel(FrequencyOf(samples, start, end)), start, end});
    }
  }
  std::sort(sounds.begin(), sounds.end(),
            [](const HeardSound& a, const HeardSound& b) { return a.start < b.start; });
  return sounds;
}

namespace {

// Waits for `count` sounds followed by `silence`.
std::vector<HeardSound> WaitForSilenceAfter(const test_pulse::SinkRecording& recording,
                                            std::size_t count, std::chrono::milliseconds patience,
                                            std::size_t endingSilence, std::size_t silence) {
  std::vector<HeardSound> sounds;
  (void)test_support::WaitUntil(
      [&] {
        // One snapshot serves both the sounds and the recorded length, so the silence is measured
        // against the same frames.
        const std::vector<float> frames = recording.frames();
        sounds = FindSounds(frames, endingSilence);
        std::size_t end = 0;
        for (const HeardSound& sound : sounds) end = std::max(end, sound.end);
        const std::size_t recorded = frames.size() / test_pulse::sink_channels.size();
        return sounds.size() >= count && recorded >= end + silence;
      },
      patience, std::chrono::milliseconds(100));
  return sounds;
}

}  // namespace

std::vector<HeardSound> WaitForStarts(const test_pulse::SinkRecording& recording, std::size_t count,
                                      std::chrono::milliseconds patience,
                                      std::size_t endingSilence) {
  // With no silence required, a returned sound may still be playing.
  return WaitForSilenceAfter(recording, count, patience, endingSilence, 0);
}

std::vector<HeardSound> WaitForSounds(const test_pulse::SinkRecording& recording, std::size_t count,
                                      std::chrono::milliseconds patience,
                                      std::size_t endingSilence) {
  // At least 12000 frames must follow the latest end on any speaker, or endingSilence if that is
  // longer.
  return WaitForSilenceAfter(recording, count, patience, endingSilence,
                             std::max(endingSilence, std::size_t{kSinkRate / 4}));
}

std::vector<std::size_t> SpeakersFirstHeard(const test_pulse::SinkRecording& recording,
                                            std::chrono::milliseconds patience,
                                            std::size_t endingSilence) {
  std::vector<std::size_t> speakers;
  (void)test_support::WaitUntil(
      [&] {
        // Each round rebuilds the order from scratch, as the scan covers earlier sounds again.
        speakers.clear();
        for (const HeardSound& sound : FindSounds(recording.frames(), endingSilence)) {
          if (std::find(speakers.begin(), speakers.end(), sound.sinkChannel) == speakers.end())
            speakers.push_back(sound.sinkChannel);
        }
        return speakers.size() == static_cast<std::size_t>(kChannels);
      },
      patience, std::chrono::milliseconds(200));
  return speakers;
}

std::string Describe(const std::vector<HeardSound>& sounds) {
  std::ostringstream text;
  for (const HeardSound& sound : sounds)
    text << "\n  " << test_pulse::sink_channels[sound.sinkChannel] << ": channel " << sound.channel
         << "'s pitch, " << static_cast<double>(sound.start) / kSinkRate << " s to "
         << static_cast<double>(sound.end) / kSinkRate << " s";
  return text.str();
}

}  // namespace e2e
