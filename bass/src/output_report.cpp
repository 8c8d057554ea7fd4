// BASS_OutputReport: the output's state for the program's journal, read without waiting on
// the output's thread.

#include "bass/output_report.h"

#include <cstring>
#include <string>

#include "bass/guarded.h"
#include "bass/output_real_time.h"
#include "bass_report.h"

namespace bass {
namespace {

// Indexed by the number of a Speaker, so the order here has to follow that enumeration.
constexpr const char* speaker_names[speaker_count] = {"FL", "FR",  "RL", "RR",
                                                      "FC", "LFE", "SL", "SR"};

// Writes one entry for each channel slot, in slot order, with "-" where no speaker is assigned.
// Two channels with FL in slot 0 and FR in slot 1 give "FL,FR". Should two speakers share a slot,
// the later one in the table is named.
std::string channel_map(const Engine& engine) {
  std::string map;
  for (int slot = 0; slot < engine.channels(); ++slot) {
    const char* name = "-";
    for (std::size_t speaker = 0; speaker < speaker_count; ++speaker) {
      if (engine.slot_of(static_cast<Speaker>(speaker)) == slot) name = speaker_names[speaker];
    }
    map += (slot > 0 ? "," : "") + std::string(name);
  }
  return map;
}

}  // namespace
}  // namespace bass

extern "C" int BASS_OutputReport(BASS_OUTPUT_REPORT* report) {
  return bass::guarded([&] {
    if (report == nullptr) {
      bass::set_last_error(BASS_ERR_ILLEGAL_PARAMETER);
      return 0;
    }
    // Filled apart from the caller's report, which stays untouched when no engine is found.
    BASS_OUTPUT_REPORT state{};
    const bool initialised = bass::look_at_engine([&](const bass::Engine& engine) {
      state.channels = static_cast<std::uint32_t>(engine.channels());
      const std::string map = bass::channel_map(engine);
      // At most the array's size less one is copied: a longer map is cut, and the last byte,
      // zeroed with the rest of the state, ends the string.
      std::strncpy(state.channel_map, map.c_str(), sizeof state.channel_map - 1);
      const bass::Engine::DeviceState device = engine.device_state();
      state.device_open = device.open ? 1 : 0;
      state.devices_lost = device.losses;
      state.underruns = engine.underruns();
      std::strncpy(state.output, engine.output_name(), sizeof state.output - 1);
      // Read before the length: a new count then comes with a length at least as recent, since the
      // watch stores the length first.
      state.stalls = engine.silence().stalls();
      state.last_stall_ms = static_cast<std::uint32_t>(engine.silence().last_stall().count());
      state.silent_reopens = engine.silence().given_up();
      const bass::SinkPlace place = engine.sink_place();
      state.follows_sinks = place.followed ? 1 : 0;
      std::strncpy(state.sink, place.name.c_str(), sizeof state.sink - 1);
      state.sink_seven_one = place.seven_one ? 1 : 0;
      state.sink_default = place.is_default ? 1 : 0;
      state.device_period_frames = engine.device_period().frames;
      state.smallest_period = engine.device_period().smallest ? 1 : 0;
    });
    if (!initialised) {
      bass::set_last_error(BASS_ERR_NOT_INITIALISED);
      return 0;
    }
    // Needs no engine, so it is asked once the library's lock has been let go.
    state.real_time = bass::output_thread_real_time() ? 1 : 0;
    *report = state;
    bass::set_last_error(BASS_NO_ERROR);
    return 1;
  });
}
