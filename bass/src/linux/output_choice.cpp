#include "bass/linux/output_choice.h"

#include <cstddef>
#include <utility>

namespace bass {

OpenedOutput open_preferred_output(const std::vector<ServerOpener>& servers,
                                   const std::function<OpenedOutput()>& fallback) {
  std::size_t chosen = 0;  // the fallback's turn after the servers'
  OpenedOutput opened;
  for (; chosen < servers.size(); ++chosen) {
    if (std::optional<OpenedOutput> own = servers[chosen]()) {
      opened = std::move(*own);
      break;
    }
  }
  if (chosen == servers.size()) opened = fallback();
  if (!opened.output) return opened;
  // A PipeWire restarted while the later outputs had their turn: ALSA's default device may
  // reach it through its plugin, and would keep the sound off its own stream for good.
  for (std::size_t earlier = 0; earlier < chosen; ++earlier) {
    std::optional<OpenedOutput> again = servers[earlier]();
    if (again && again->output) return std::move(*again);
  }
  return opened;
}

}  // namespace bass
