#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/audio_library.h"
#include "core/channel_count.h"
#include "core/reporter.h"
#include "core/window.h"

namespace vardenkol {

// What started a channel, as the journal tells it.
enum class PlayCause { Sensor, TestButton, TestRun, Choice };

using SpeakerFlags = std::array<std::uint32_t, kChannelCount>;

// The eight playback channels: each one's stream, the speaker it is created for, and the
// path of its sound. Whether a channel plays is asked of the library every time.
class ChannelBank {
 public:
  ChannelBank(AudioLibrary& audio, Window& window, Reporter& reporter)
      : audio_(audio), window_(window), reporter_(reporter) {}

  // Filled by the audio device's start-up, before any stream is created.
  void routeSpeakers(const SpeakerFlags& flags) { SpeakerFlag_ = flags; }

  // Replaces the channel's stream by one of this file; false, with the error box, when the
  // library refuses it. The sound's path is the caller's to keep.
  bool LoadChannel(int channel, const std::string& path);
  // Starts an idle channel from its beginning; false when the library did not start it.
  bool PlayChannel(int channel, PlayCause cause = PlayCause::TestButton);
  // False for -1, the test run's place before channel 0, without asking the library.
  bool IsPlaying(std::int16_t channel);

  std::uint32_t Chan(int channel) const { return Chan_.at(channel); }
  const std::string& SoundFile(int channel) const { return SoundFile_.at(channel); }
  void keepSoundFile(int channel, const std::string& path) { SoundFile_.at(channel) = path; }

 private:
  AudioLibrary& audio_;
  Window& window_;
  Reporter& reporter_;
  SpeakerFlags SpeakerFlag_{};
  std::array<std::uint32_t, kChannelCount> Chan_{};
  std::array<std::string, kChannelCount> SoundFile_;
};

}  // namespace vardenkol
