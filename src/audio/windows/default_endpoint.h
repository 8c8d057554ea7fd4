#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vardenkol {

// A playback device (a render endpoint) of Windows and the speakers of its shared mix format:
// what the speaker setting in Sound > Playback > Configure gives it.
struct PlaybackEndpoint {
  bool found = false;
  std::string error;  // why none was found
  std::string name;   // as Sound > Playback shows it
  int channels = 0;
  std::uint32_t channelMask = 0;  // the format's speakers; 0 where it names none
};

// Windows's default playback device, asked now on the calling thread.
PlaybackEndpoint FindDefaultEndpoint();
// Every playback device that is plugged in and on: bass.dll plays on one with the 7.1
// speakers where the default lacks them.
std::vector<PlaybackEndpoint> FindActiveEndpoints();

// The speakers of 7.1 Surround, each once: the order bass.dll plays in.
bool IsSevenOneSurround(const PlaybackEndpoint& endpoint);
// "FL,FR,FC,LFE,BL,BR,SL,SR", or the count alone where the format names no speakers.
std::string SpeakerNames(const PlaybackEndpoint& endpoint);

// Windows's own words for giving the device the 7.1 speakers.
std::string SevenOneSurroundFix(const std::string& deviceName);

}  // namespace vardenkol
