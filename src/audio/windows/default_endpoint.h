#pragma once

#include <cstdint>
#include <string>

namespace vardenkol {

// Windows's default playback device, which bass.dll opens, and the speakers of its shared
// mix format: what the speaker setting in Sound > Playback > Configure gives it.
struct DefaultEndpoint {
  bool found = false;
  std::string error;  // why none was found
  std::string name;   // as Sound > Playback shows it
  int channels = 0;
  std::uint32_t channelMask = 0;  // the format's speakers; 0 where it names none
};

// Asks the system now, on the calling thread.
DefaultEndpoint FindDefaultEndpoint();

// The speakers of 7.1 Surround, each once: the order bass.dll plays in.
bool IsSevenOneSurround(const DefaultEndpoint& endpoint);
// "FL,FR,FC,LFE,BL,BR,SL,SR", or the count alone where the format names no speakers.
std::string SpeakerNames(const DefaultEndpoint& endpoint);

// Windows's own words for giving the device the 7.1 speakers.
std::string SevenOneSurroundFix(const std::string& deviceName);

}  // namespace vardenkol
