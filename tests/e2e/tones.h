#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "sink_recording.h"
#include "speaker_flags.h"

namespace e2e {

inline constexpr int kChannels = 8;
inline constexpr int kSinkRate = 48000;

// Where the program's channel is heard, as an index into the sink's channels.
inline std::size_t SinkChannelOf(int channel) {
  return static_cast<std::size_t>(bass_test::channel_speakers[channel].slot_in_server_order);
}

// Each program channel's sound is a tone of its own pitch, so the recording shows whose
// sound each speaker carries.
double PitchOf(int channel);

// Writes channel's sound: the tone at 44.1 kHz for `seconds`, starting at full level so that
// its first sample marks its start, then a short silence that keeps two plays apart.
void WriteSound(const std::string& path, int channel, double seconds);

// One sound heard in the recording.
struct HeardSound {
  std::size_t sinkChannel;
  int channel;        // the program channel whose pitch it has, or -1 for none of them
  std::size_t start;  // first and one past the last sounding frame
  std::size_t end;
};

// Every sound in interleaved sink frames, ordered by start. Silence of `endingSilence` frames
// ends a sound: by default far longer than a tone's zero crossings and shorter than the
// silence that ends each tone's file; speech needs more, to hold its words together.
std::vector<HeardSound> FindSounds(const std::vector<float>& frames,
                                   std::size_t endingSilence = kSinkRate / 100);

// The sounds in the recording once at least `count` have started; what there is when
// `patience` runs out first.
std::vector<HeardSound> WaitForStarts(const test_pulse::SinkRecording& recording, std::size_t count,
                                      std::chrono::milliseconds patience,
                                      std::size_t endingSilence = kSinkRate / 100);

// The same once all of them have also ended: a quarter of a second of silence followed, more
// than a sensor's sound waits to start again and than the way to the sink takes.
std::vector<HeardSound> WaitForSounds(const test_pulse::SinkRecording& recording, std::size_t count,
                                      std::chrono::milliseconds patience,
                                      std::size_t endingSilence = kSinkRate / 100);

// The sink channels in the order in which each is first heard, each once, once all eight
// have been heard or `patience` has run out. Speech pauses between its words, so a speaker
// may sound more than once while a test run walks the speakers.
std::vector<std::size_t> SpeakersFirstHeard(const test_pulse::SinkRecording& recording,
                                            std::chrono::milliseconds patience,
                                            std::size_t endingSilence);

std::string Describe(const std::vector<HeardSound>& sounds);

}  // namespace e2e
