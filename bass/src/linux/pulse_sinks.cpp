/*
 * Keeps a table of the server's sinks by index and steers one stream towards those with 7.1
 * speakers. Replies and events update the table, the default sink's name or the pending move, then
 * run look(), which reports the stream's place if it changed and asks for a move if needed. Before
 * follow() and after forget() there is no stream, so look() does nothing while the table still
 * fills.
 */
#include "bass/linux/pulse_sinks.h"

#include <algorithm>
#include <array>

namespace bass {

namespace {

// The order of the channels does not matter, but each position must occur exactly once: eight
// channels with two front lefts and no LFE fail.
bool seven_one(const pa_channel_map& map) {
  static constexpr std::array<pa_channel_position_t, 8> speakers = {
      PA_CHANNEL_POSITION_FRONT_LEFT,   PA_CHANNEL_POSITION_FRONT_RIGHT,
      PA_CHANNEL_POSITION_REAR_LEFT,    PA_CHANNEL_POSITION_REAR_RIGHT,
      PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
      PA_CHANNEL_POSITION_SIDE_LEFT,    PA_CHANNEL_POSITION_SIDE_RIGHT};
  if (map.channels != speakers.size()) return false;
  return std::all_of(speakers.begin(), speakers.end(), [&](pa_channel_position_t speaker) {
    return std::count(map.map, map.map + map.channels, speaker) == 1;
  });
}

// Dropping the reference does not cancel the request; its callback still comes. A null operation
// is passed over.
void let_go(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

}  // namespace

PulseSinks::PulseSinks(pa_context* context, std::function<void(const SinkPlace&)> placed)
    : context_(context), placed_(std::move(placed)) {}

void PulseSinks::ask() {
  pa_context_set_subscribe_callback(context_, on_event, this);
  // Subscribed before the lists are asked for, so that a change in between still brings an event.
  let_go(pa_context_subscribe(
      context_,
      static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
      nullptr, nullptr));
  let_go(pa_context_get_server_info(context_, on_server, this));
  let_go(pa_context_get_sink_info_list(context_, on_sink, this));
}

std::optional<std::string> PulseSinks::seven_one_target() const {
  const auto* sink = sink_with_seven_one();
  if (sink == nullptr) return std::nullopt;
  return sink->second.name;
}

void PulseSinks::follow(pa_stream* stream) {
  stream_ = stream;
  pa_stream_set_moved_callback(stream_, on_moved, this);
  look();
}

void PulseSinks::on_sink(pa_context* /*context*/, const pa_sink_info* info, int eol, void* data) {
  auto& self = *static_cast<PulseSinks*>(data);
  if (eol != 0) {
    // The end of the first list, or of one sink's answer.
    if (self.answers_ < 2) ++self.answers_;
    self.look();
    return;
  }
  // The same index overwrites its entry, so a change event's answer refreshes the sink in place.
  if (info != nullptr) {
    self.sinks_[info->index] = {info->name != nullptr ? info->name : "",
                                seven_one(info->channel_map)};
  }
}

void PulseSinks::on_server(pa_context* /*context*/, const pa_server_info* info, void* data) {
  auto& self = *static_cast<PulseSinks*>(data);
  if (self.answers_ < 2) ++self.answers_;
  self.default_sink_ =
      info != nullptr && info->default_sink_name != nullptr ? info->default_sink_name : "";
  self.look();
}

void PulseSinks::on_event(pa_context* context, pa_subscription_event_type_t type,
                          std::uint32_t index, void* data) {
  auto& self = *static_cast<PulseSinks*>(data);
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto what = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    let_go(pa_context_get_server_info(context, on_server, data));
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK && what == PA_SUBSCRIPTION_EVENT_REMOVE) {
    self.sinks_.erase(index);
    // A move still pending to a sink that has gone would keep look() from asking for another.
    if (self.moving_to_ == index) self.moving_to_.reset();
    self.look();
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
    let_go(pa_context_get_sink_info_by_index(context, index, on_sink, data));
  }
}

void PulseSinks::on_moved(pa_stream* /*stream*/, void* data) {
  auto& self = *static_cast<PulseSinks*>(data);
  self.moving_to_.reset();
  self.look();
}

// The map runs by index, so without a 7.1 default the lowest index wins: of 7.1 sinks 3 and 5, 5
// is taken if default, else 3.
const std::pair<const std::uint32_t, PulseSinks::Sink>* PulseSinks::sink_with_seven_one() const {
  const std::pair<const std::uint32_t, Sink>* first = nullptr;
  for (const auto& sink : sinks_) {
    if (!sink.second.seven_one) continue;
    if (sink.second.name == default_sink_) return &sink;
    if (first == nullptr) first = &sink;
  }
  return first;
}

void PulseSinks::look() {
  if (stream_ == nullptr || pa_stream_get_state(stream_) != PA_STREAM_READY) return;
  const auto on = sinks_.find(pa_stream_get_device_index(stream_));
  SinkPlace place;
  place.followed = true;
  if (on != sinks_.end()) {
    place.name = on->second.name;
    place.seven_one = on->second.seven_one;
    place.is_default = on->second.name == default_sink_;
  }
  if (told_ != place) {
    told_ = place;
    placed_(place);
  }
  // No move from a sink not yet in the table, since its answer runs look() again, nor while
  // another move is pending.
  if (on == sinks_.end() || on->second.seven_one || moving_to_) return;
  if (const auto* wanted = sink_with_seven_one()) {
    moving_to_ = wanted->first;
    // A refusal only clears the pending move; the next event that runs look() may try again. After
    // success on_moved clears it.
    const auto refused = [](pa_context*, int success, void* data) {
      if (success == 0) static_cast<PulseSinks*>(data)->moving_to_.reset();
    };
    let_go(pa_context_move_sink_input_by_index(context_, pa_stream_get_index(stream_),
                                               wanted->first, refused, this));
  }
}

}  // namespace bass
