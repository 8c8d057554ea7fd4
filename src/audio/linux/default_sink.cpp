/*
 * Works out where ALSA's default playback device leads and which speaker each channel there feeds.
 * FindDefaultOutput first reads the configuration, which opens no device, and the plugin type
 * found there picks the way: ReadSink asks a sound server, ReadDevice opens the device itself.
 * Both fill the same DefaultOutput, with `reached` set on success and `error` on failure. ALSA's
 * main speaker positions are given the server's names, so that IsSevenOne can judge the result of
 * either way.
 */
#include "audio/linux/default_sink.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <variant>

#include "audio/linux/pulse_connection.h"

namespace vardenkol {
namespace {

// Spelled as PulseAudio spells them, which PositionName does too for ALSA's numbers. The order has
// no meaning for IsSevenOne.
constexpr std::array<const char*, 8> kSevenOne = {
    "front-left",   "front-right", "rear-left", "rear-right",
    "front-center", "lfe",         "side-left", "side-right",
};

// The text field `key` of an ALSA configuration node; empty when it has none.
std::string Field(snd_config_t* node, const char* key) {
  snd_config_t* field = nullptr;
  const char* text = nullptr;
  // A field that is missing and one that holds no string both end as empty text.
  if (snd_config_search(node, key, &field) < 0 || snd_config_get_string(field, &text) < 0) {
    return {};
  }
  return text != nullptr ? text : "";
}

// The plugin type and fields of ALSA's "default" as this process would load it now, hooks
// such as the pulse plugin's "load if running" included.
struct DefaultDefinition {
  std::string type;
  std::string server;
  std::string device;
};

// The definition, or ALSA's error code.
std::variant<DefaultDefinition, int> ReadDefaultDefinition() {
  snd_config_t* top = nullptr;
  snd_config_update_t* update = nullptr;
  // With both pointers null at the start, the configuration is read afresh into a tree of this
  // function's own, not ALSA's shared one.
  if (const int error = snd_config_update_r(&top, &update, nullptr); error < 0) return error;
  std::variant<DefaultDefinition, int> found;
  snd_config_t* definition = nullptr;
  if (const int error = snd_config_search_definition(top, "pcm", "default", &definition);
      error < 0) {
    found = error;
  } else {
    found = DefaultDefinition{Field(definition, "type"), Field(definition, "server"),
                              Field(definition, "device")};
    // The search gives back an expanded copy that is not part of `top`, so it is freed apart.
    // Field has copied the texts out by now.
    snd_config_delete(definition);
  }
  snd_config_delete(top);
  snd_config_update_free(update);
  return found;
}

std::string PositionName(unsigned position) {
  switch (position) {
    case SND_CHMAP_FL:
      return "front-left";
    case SND_CHMAP_FR:
      return "front-right";
    case SND_CHMAP_RL:
      return "rear-left";
    case SND_CHMAP_RR:
      return "rear-right";
    case SND_CHMAP_FC:
      return "front-center";
    case SND_CHMAP_LFE:
      return "lfe";
    case SND_CHMAP_SL:
      return "side-left";
    case SND_CHMAP_SR:
      return "side-right";
    case SND_CHMAP_MONO:
      return "mono";
    default:
      return snd_pcm_chmap_name(static_cast<snd_pcm_chmap_position>(position));
  }
}

// ALSA's default opened as a device of its own: its most channels and their speakers.
void ReadDevice(DefaultOutput& output) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so that a device held by another program gives an error at once instead of a
  // wait.
  if (const int error = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      error < 0) {
    output.error = snd_strerror(error);
    return;
  }
  output.reached = true;
  output.name = snd_pcm_name(pcm);
  snd_pcm_chmap_query_t** maps = snd_pcm_query_chmaps(pcm);
  for (snd_pcm_chmap_query_t** map = maps; map != nullptr && *map != nullptr; ++map) {
    // Keeps the map with the most channels, and the first among equals: maps of 2, 6 and 8
    // channels fill the list three times and leave the eight. A device that gives no maps counts
    // as reached, with no positions.
    if ((*map)->map.channels <= output.positions.size()) continue;
    output.positions.clear();
    for (unsigned at = 0; at < (*map)->map.channels; ++at) {
      output.positions.push_back(PositionName((*map)->map.pos[at]));
    }
  }
  snd_pcm_free_chmaps(maps);
  snd_pcm_close(pcm);
}

void ReadSink(DefaultOutput& output, const std::string& sink, std::chrono::milliseconds patience) {
  PulseConnection server(output.serverAddress, patience);
  if (!server.ready()) {
    output.error = server.error();
    return;
  }
  // Set before the sink is looked up, so that the server is named even when the sink is not found.
  output.server = server.serverName().value_or("a sound server");
  const std::optional<ServerSink> found = server.sink(sink);
  if (!found) {
    output.error = sink.empty() ? "the server names no default sink" : "no sink " + sink;
    return;
  }
  output.reached = true;
  output.name = found->name;
  output.positions = found->positions;
  output.card = found->card;
}

}  // namespace

DefaultOutput FindDefaultOutput(std::chrono::milliseconds patience, bool openDevice) {
  DefaultOutput output;
  const auto read = ReadDefaultDefinition();
  if (const int* error = std::get_if<int>(&read)) {
    output.route = "ALSA's default device leads nowhere";
    output.error = std::string("ALSA's default device cannot be resolved (") +
                   snd_strerror(*error) + "): no sound card, and no sound server's plugin";
    return output;
  }
  const DefaultDefinition* definition = &std::get<DefaultDefinition>(read);
  if (definition->type == "pulse" || definition->type == "pipewire") {
    output.kind = DefaultOutput::Kind::SoundServer;
    output.serverAddress = definition->server;
    output.route =
        "ALSA's default is the " + definition->type + " plugin (" +
        (definition->server.empty() ? "the session's server" : "server " + definition->server) +
        ")";
    // PipeWire's own plugin reaches the same graph that its pulse compatibility shows.
    ReadSink(output, definition->type == "pulse" ? definition->device : "", patience);
    return output;
  }
  output.route = "ALSA's default is a device of type " +
                 (definition->type.empty() ? std::string("unknown") : definition->type) +
                 ", no sound server";
  // When the device may not be opened, `reached` stays false and `error` empty: `route` alone then
  // tells the outcome.
  if (openDevice) ReadDevice(output);
  return output;
}

bool IsSevenOne(const std::vector<std::string>& positions) {
  // Nine channels with each speaker once would pass the count below, so the size is checked too.
  // Eight channels with "lfe" twice fail there, as "lfe" counts 2 and some other speaker 0.
  if (positions.size() != kSevenOne.size()) return false;
  return std::all_of(kSevenOne.begin(), kSevenOne.end(), [&](const char* speaker) {
    return std::count(positions.begin(), positions.end(), speaker) == 1;
  });
}

std::string JoinedPositions(const std::vector<std::string>& positions) {
  std::string text;
  for (const std::string& position : positions) text += (text.empty() ? "" : ",") + position;
  return text;
}

}  // namespace vardenkol
