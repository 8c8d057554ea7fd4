#include <thread>

#include "audio/bass_library.h"
#include "audio/seven_one_fix.h"
#include "audio/windows/default_endpoint.h"

namespace vardenkol {

std::string SevenOneFix() {
  return "set Sound > Playback > Configure > 7.1 Surround";
}

std::future<std::optional<SinkLayout>> BassLibrary::askSinkLayout() {
  std::promise<std::optional<SinkLayout>> answer;
  std::future<std::optional<SinkLayout>> future = answer.get_future();
  // Detached, as a device that hangs in its driver must not hold the window or the end.
  std::thread([answer = std::move(answer)]() mutable {
    const PlaybackEndpoint endpoint = FindDefaultEndpoint();
    if (!endpoint.found) {
      answer.set_value(std::nullopt);
      return;
    }
    answer.set_value(SinkLayout{"playback device", endpoint.name, endpoint.channels,
                                SpeakerNames(endpoint), IsSevenOneSurround(endpoint),
                                SevenOneFix()});
  }).detach();
  return future;
}

}  // namespace vardenkol
