#include <thread>

#include "audio/bass_library.h"
#include "audio/linux/default_sink.h"
#include "audio/seven_one_fix.h"

namespace vardenkol {
namespace {

// A server that does not answer within this is taken as none; the next return asks again.
constexpr std::chrono::seconds kSinkPatience(2);

}  // namespace

// A card's 7.1 profile has a name of the card's own: vardenkol-check names it.
std::string SevenOneFix() {
  return {};
}

std::future<std::optional<SinkLayout>> BassLibrary::askSinkLayout() {
  std::promise<std::optional<SinkLayout>> answer;
  std::future<std::optional<SinkLayout>> future = answer.get_future();
  // Detached, so that neither a later question nor the program's end waits for a server
  // that does not answer.
  std::thread([answer = std::move(answer)]() mutable {
    const DefaultOutput output = FindDefaultOutput(kSinkPatience, false);
    if (output.kind != DefaultOutput::Kind::SoundServer || !output.reached) {
      answer.set_value(std::nullopt);
      return;
    }
    answer.set_value(SinkLayout{"sink", output.name, static_cast<int>(output.positions.size()),
                                JoinedPositions(output.positions), IsSevenOne(output.positions),
                                SevenOneFix()});
  }).detach();
  return future;
}

}  // namespace vardenkol
