#pragma once

#include <optional>
#include <string>
#include <vector>

#include "installed_output.h"
#include "sound_servers.h"

namespace sink_bench {

// One of the library's ways to a sound server, as BASS_OutputReport names it.
struct OurOutput {
  std::string output;
  bool alsa_forced = false;  // ALSA's default device, through the server's plugin
};

// On `kind`'s server: the output the library chooses (a stream of the server's own), and
// ALSA's default device, which was its way to a PulseAudio server before it had that stream.
std::vector<OurOutput> our_outputs(const test_pulse::SoundServerKind& kind);

// The library initialised at 48 kHz with BASS_Init's `flags`, on `output`. Throws when it does
// not open, or opens another output, so that no figure is put to the wrong name.
class OurDevice {
 public:
  OurDevice(const OurOutput& output, std::uint32_t flags);
  ~OurDevice();
  OurDevice(const OurDevice&) = delete;
  OurDevice& operator=(const OurDevice&) = delete;

 private:
  std::optional<bass_test::OpenerInPlace> opener_;
};

}  // namespace sink_bench
