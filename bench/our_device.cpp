/*
 * Opens the library on one named output for a benchmark and throws when BASS_OutputReport names
 * another.
 */
#include "our_device.h"

#include <stdexcept>

#include "bass.h"
#include "bass/linux/alsa_output.h"
#include "bass_report.h"

namespace sink_bench {

std::vector<OurOutput> our_outputs(const test_pulse::SoundServerKind& kind) {
  return {{kind.name, false}, {"ALSA", true}};
}

OurDevice::OurDevice(const OurOutput& output, std::uint32_t flags) {
  // Put in place before BASS_Init, which is the call that opens the output.
  if (output.alsa_forced) opener_.emplace(bass::open_alsa_output);
  if (BASS_Init(1, 48000, flags, nullptr, nullptr) == 0) {
    throw std::runtime_error("BASS_Init failed: " + std::to_string(BASS_ErrorGetCode()));
  }
  BASS_OUTPUT_REPORT report{};
  BASS_OutputReport(&report);
  if (report.output != output.output) {
    // The destructor does not run when a constructor throws, so the library is freed here.
    BASS_Free();
    throw std::runtime_error("the library plays through " + std::string(report.output) + ", not " +
                             output.output);
  }
}

OurDevice::~OurDevice() {
  BASS_Free();
}

}  // namespace sink_bench
