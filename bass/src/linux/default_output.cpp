#include "bass/default_output.h"

#include "bass/linux/alsa_output.h"
#include "bass/linux/pipewire_output.h"

namespace bass {

OpenedOutput open_default_output(std::uint32_t rate, int channels) {
  if (std::optional<OpenedOutput> native = open_pipewire_output(rate, channels))
    return std::move(*native);
  return open_alsa_output(rate, channels);
}

}  // namespace bass
