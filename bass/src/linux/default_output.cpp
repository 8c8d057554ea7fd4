#include "bass/default_output.h"

#include "bass/linux/alsa_output.h"
#include "bass/linux/output_choice.h"
#include "bass/linux/pipewire_output.h"
#include "bass/linux/pulse_output.h"

namespace bass {

OpenedOutput open_default_output(std::uint32_t rate, int channels) {
  // PipeWire first: its own pulse server would answer PulseAudio's protocol too.
  return open_preferred_output({[=] { return open_pipewire_output(rate, channels); },
                                [=] { return open_pulse_output(rate, channels); }},
                               [=] { return open_alsa_output(rate, channels); });
}

}  // namespace bass
