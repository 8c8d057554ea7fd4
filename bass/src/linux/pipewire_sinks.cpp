/*
 * Tracks a PipeWire server's audio sinks, links and default sink, and keeps one followed stream on
 * a sink with the 7.1 speakers. Registry, node and metadata callbacks update the shared state and
 * then run look(), which reports where the stream plays and pins it through the metadata. Until
 * follow() names the stream's node, look() returns at once and the state only builds up. Nothing
 * here takes a lock: the caller holds the loop's lock around its calls, as the callbacks run on
 * the loop's thread.
 */
#include "bass/linux/pipewire_sinks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <set>
#include <vector>

namespace bass {

namespace {

// The positions of a sink's "audio.position", written "FL,FR" or "[ FL, FR ]".
std::vector<std::string> positions_of(const char* text) {
  std::vector<std::string> positions;
  std::string word;
  // The terminating null passes through the same flush as a separator before the loop ends, so the
  // last word is kept: "[ FL, FR ]" gives FL and FR, and the empty runs between separators give
  // nothing.
  for (const char* at = text;; ++at) {
    if (*at != '\0' && std::isalnum(static_cast<unsigned char>(*at)) != 0) {
      word += *at;
      continue;
    }
    if (!word.empty()) positions.push_back(std::move(word));
    word.clear();
    if (*at == '\0') break;
  }
  return positions;
}

bool seven_one(const std::vector<std::string>& positions) {
  static const std::set<std::string> speakers{"FL", "FR", "FC", "LFE", "RL", "RR", "SL", "SR"};
  // Order does not matter, but the count does: the set folds duplicates, so nine positions with FL
  // twice would equal the eight speakers without the size check.
  return positions.size() == speakers.size() &&
         std::set<std::string>(positions.begin(), positions.end()) == speakers;
}

// The name in the default metadata's {"name":"..."}.
std::string name_in(const char* json) {
  if (json == nullptr) return {};
  const char* key = std::strstr(json, "\"name\"");
  if (key == nullptr) return {};
  // The key with its quotes is six characters long, so the search starts behind it and finds the
  // quote that opens the value.
  const char* open = std::strchr(key + 6, '"');
  if (open == nullptr) return {};
  const char* close = std::strchr(open + 1, '"');
  return close == nullptr ? std::string() : std::string(open + 1, close);
}

std::uint32_t number_in(const spa_dict* props, const char* key) {
  const char* text = spa_dict_lookup(props, key);
  return text == nullptr ? SPA_ID_INVALID
                         : static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
}

}  // namespace

PipeWireSinks::PipeWireSinks(pw_core* core, Events events)
    : core_(core), events_(std::move(events)) {
  // The hooks keep pointers to these tables, so they are filled before a listener is added and
  // must live as long as the hooks do.
  registry_events_.version = PW_VERSION_REGISTRY_EVENTS;
  registry_events_.global = on_global;
  registry_events_.global_remove = on_global_remove;
  node_events_.version = PW_VERSION_NODE_EVENTS;
  node_events_.info = on_node_info;
  metadata_events_.version = PW_VERSION_METADATA_EVENTS;
  metadata_events_.property = on_metadata_property;
  core_events_.version = PW_VERSION_CORE_EVENTS;
  core_events_.done = on_core_done;
  pw_core_add_listener(core_, &core_listener_, &core_events_, this);
  registry_ = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
  if (registry_ != nullptr) {
    pw_registry_add_listener(registry_, &registry_listener_, &registry_events_, this);
  }
}

// Each hook comes off before its proxy is destroyed. The core is only borrowed, so this must run
// before the owner disconnects it.
PipeWireSinks::~PipeWireSinks() {
  for (auto& [id, sink] : sinks_) {
    spa_hook_remove(&sink->listener);
    pw_proxy_destroy(sink->proxy);
  }
  drop_metadata();
  if (registry_ != nullptr) {
    spa_hook_remove(&registry_listener_);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry_));
  }
  spa_hook_remove(&core_listener_);
}

void PipeWireSinks::sync() {
  // The server answers in order, so its done event shows that replies to earlier requests have
  // arrived. One round brings the sinks, and a second the properties of the nodes bound during the
  // first.
  sync_seq_ = pw_core_sync(core_, PW_ID_CORE, sync_seq_);
}

void PipeWireSinks::unpin() {
  if (metadata_ != nullptr && node_ != SPA_ID_INVALID && !pinned_serial_.empty()) {
    // A null value removes the key from the node's metadata.
    pw_metadata_set_property(metadata_, node_, "target.object", nullptr, nullptr);
  }
  pinned_serial_.clear();
}

std::optional<std::string> PipeWireSinks::seven_one_target() const {
  const Sink* sink = sink_with_seven_one();
  if (sink == nullptr) return std::nullopt;
  return sink->name;
}

void PipeWireSinks::follow(std::uint32_t node) {
  node_ = node;
  // Links may have arrived before the node was known, so the place is worked out now and not at
  // the next event.
  look();
}

void PipeWireSinks::on_global(void* data, std::uint32_t id, std::uint32_t /*permissions*/,
                              const char* type, std::uint32_t /*version*/, const spa_dict* props) {
  auto& self = *static_cast<PipeWireSinks*>(data);
  if (props == nullptr) return;
  if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
    const char* media_class = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    if (media_class != nullptr && std::strcmp(media_class, "Audio/Sink") == 0) {
      self.add_sink(id, props);
    }
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
    // Links of other nodes are stored too, since the followed one may not be named yet.
    self.links_[id] = {number_in(props, PW_KEY_LINK_OUTPUT_NODE),
                       number_in(props, PW_KEY_LINK_INPUT_NODE)};
    self.look();
  } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
    const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
    if (name != nullptr && std::strcmp(name, "default") == 0) self.add_metadata(id);
  }
}

void PipeWireSinks::add_sink(std::uint32_t id, const spa_dict* props) {
  auto sink = std::make_unique<Sink>();
  sink->owner = this;
  const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
  const char* serial = spa_dict_lookup(props, PW_KEY_OBJECT_SERIAL);
  sink->name = name != nullptr ? name : "";
  sink->serial = serial != nullptr ? serial : std::to_string(id);
  // Its speakers are among the node's own properties, which only a bound proxy receives.
  sink->proxy = static_cast<pw_proxy*>(
      pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
  if (sink->proxy == nullptr) return;
  // The listener holds the Sink's heap address, which stays the same when the pointer moves into
  // the map.
  pw_proxy_add_object_listener(sink->proxy, &sink->listener, &node_events_, sink.get());
  sinks_[id] = std::move(sink);
}

void PipeWireSinks::add_metadata(std::uint32_t id) {
  drop_metadata();
  metadata_ = static_cast<pw_metadata*>(
      pw_registry_bind(registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
  if (metadata_ == nullptr) return;
  metadata_id_ = id;
  pw_metadata_add_listener(metadata_, &metadata_listener_, &metadata_events_, this);
}

void PipeWireSinks::drop_metadata() {
  if (metadata_ == nullptr) return;
  spa_hook_remove(&metadata_listener_);
  pw_proxy_destroy(reinterpret_cast<pw_proxy*>(metadata_));
  metadata_ = nullptr;
  metadata_id_ = SPA_ID_INVALID;
  // A session manager that comes back brings its metadata anew, without our pin.
  pinned_serial_.clear();
}

void PipeWireSinks::on_global_remove(void* data, std::uint32_t id) {
  auto& self = *static_cast<PipeWireSinks*>(data);
  if (const auto sink = self.sinks_.find(id); sink != self.sinks_.end()) {
    spa_hook_remove(&sink->second->listener);
    pw_proxy_destroy(sink->second->proxy);
    self.sinks_.erase(sink);
    // With the last sink gone only the loss is told: no place is reported and no pin is set.
    if (self.sinks_.empty()) {
      self.events_.no_sink_left();
      return;
    }
  }
  self.links_.erase(id);
  if (id == self.metadata_id_) self.drop_metadata();
  self.look();
}

void PipeWireSinks::on_node_info(void* data, const pw_node_info* info) {
  auto& sink = *static_cast<Sink*>(data);
  // Updates without changed properties, such as a new node state, leave the known speakers as they
  // are.
  if (info->props == nullptr || (info->change_mask & PW_NODE_CHANGE_MASK_PROPS) == 0) return;
  const char* position = spa_dict_lookup(info->props, "audio.position");
  sink.seven_one = position != nullptr && seven_one(positions_of(position));
  sink.owner->look();
}

int PipeWireSinks::on_metadata_property(void* data, std::uint32_t subject, const char* key,
                                        const char* /*type*/, const char* value) {
  auto& self = *static_cast<PipeWireSinks*>(data);
  // A null key means that all of the subject's properties were cleared. The value is then null as
  // well, and name_in makes the default sink's name empty.
  if (subject == PW_ID_CORE && (key == nullptr || std::strcmp(key, "default.audio.sink") == 0)) {
    self.default_sink_ = name_in(value);
    self.look();
  }
  return 0;
}

void PipeWireSinks::on_core_done(void* data, std::uint32_t id, int seq) {
  auto& self = *static_cast<PipeWireSinks*>(data);
  if (id == PW_ID_CORE) self.synced_seq_ = seq;
}

// Prefers the default sink if it has the speakers, else the first one met that does. A sink whose
// properties have not arrived yet does not count.
const PipeWireSinks::Sink* PipeWireSinks::sink_with_seven_one() const {
  const Sink* first = nullptr;
  for (const auto& [id, sink] : sinks_) {
    if (!sink->seven_one.value_or(false)) continue;
    if (sink->name == default_sink_) return sink.get();
    if (first == nullptr) first = sink.get();
  }
  return first;
}

void PipeWireSinks::look() {
  if (node_ == SPA_ID_INVALID) return;
  const Sink* on = nullptr;
  for (const auto& [id, link] : links_) {
    if (link.from != node_) continue;
    // A stream can have one link per channel, so the walk does not stop at a match: the last link
    // to a known sink decides.
    if (const auto sink = sinks_.find(link.to); sink != sinks_.end()) on = sink->second.get();
  }
  SinkPlace place;
  place.followed = true;
  if (on != nullptr) {
    place.name = on->name;
    place.seven_one = on->seven_one.value_or(false);
    place.is_default = on->name == default_sink_;
  }
  // Many events lead here, so a place is passed on only when it differs from the last one told. A
  // stream without a link to a known sink is told as a place without a name.
  if (told_ != place) {
    told_ = place;
    events_.placed(place);
  }
  // Pinned where it plays, so that a default switched elsewhere does not take it along.
  const Sink* wanted = on != nullptr && on->seven_one.value_or(false) ? on : sink_with_seven_one();
  // A stream on a stereo sink is pinned to a 7.1 sink if there is one, and the new link brings
  // another look(). The serial check keeps the same pin from being written at each event.
  if (wanted != nullptr && wanted->serial != pinned_serial_) pin(*wanted);
}

void PipeWireSinks::pin(const Sink& sink) {
  // The serial stays unrecorded here, so a later look() tries the pin again once there is
  // metadata.
  if (metadata_ == nullptr) return;
  pw_metadata_set_property(metadata_, node_, "target.object", "Spa:Id", sink.serial.c_str());
  pinned_serial_ = sink.serial;
}

}  // namespace bass
