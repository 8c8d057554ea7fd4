#pragma once

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "bass/output.h"

namespace bass {

// The server's sinks, its default sink and the links of one stream, followed through the
// registry, and the stream kept on a sink with the eight speakers of 7.1 wherever one is
// there: the session manager moves a stream to the default sink when its sink goes, and
// never back by itself. Everything runs on the connection's loop thread, or under its lock.
class PipeWireSinks {
 public:
  struct Events {
    std::function<void(const SinkPlace&)> placed;
    std::function<void()> no_sink_left;
  };

  PipeWireSinks(pw_core* core, Events events);
  ~PipeWireSinks();
  PipeWireSinks(const PipeWireSinks&) = delete;
  PipeWireSinks& operator=(const PipeWireSinks&) = delete;

  // Asks the server for a round trip; synced() once every reply before it has come. Two in a
  // row see the sinks' speakers too, which come in replies to what the first one showed.
  void sync();
  bool synced() const { return synced_seq_ == sync_seq_; }

  // The node name of the 7.1 sink a new stream should go to: the default sink where it has
  // the 7.1 speakers, else the first that has them.
  std::optional<std::string> seven_one_target() const;
  // From here on the stream of this node is followed and kept on a 7.1 sink.
  void follow(std::uint32_t node);
  // Takes the stream's pin out of the server's metadata, before the stream goes: the server
  // hands its node's number to later nodes.
  void unpin();

 private:
  struct Sink {
    PipeWireSinks* owner = nullptr;
    std::string name;
    std::string serial;
    std::optional<bool> seven_one;  // once its properties have come
    pw_proxy* proxy = nullptr;
    spa_hook listener{};
  };
  struct Link {
    std::uint32_t from;
    std::uint32_t to;
  };

  static void on_global(void* data, std::uint32_t id, std::uint32_t permissions, const char* type,
                        std::uint32_t version, const spa_dict* props);
  static void on_global_remove(void* data, std::uint32_t id);
  static void on_node_info(void* data, const pw_node_info* info);
  static int on_metadata_property(void* data, std::uint32_t subject, const char* key,
                                  const char* type, const char* value);
  static void on_core_done(void* data, std::uint32_t id, int seq);

  void add_sink(std::uint32_t id, const spa_dict* props);
  void add_metadata(std::uint32_t id);
  void drop_metadata();
  const Sink* sink_with_seven_one() const;
  // Tells where the stream plays and moves it back to a 7.1 sink where it strayed.
  void look();
  void pin(const Sink& sink);

  pw_core* const core_;
  const Events events_;
  pw_registry* registry_ = nullptr;
  spa_hook registry_listener_{};
  spa_hook core_listener_{};
  pw_registry_events registry_events_{};
  pw_node_events node_events_{};
  pw_metadata_events metadata_events_{};
  pw_core_events core_events_{};
  int sync_seq_ = 0;
  int synced_seq_ = 0;

  std::map<std::uint32_t, std::unique_ptr<Sink>> sinks_;
  std::map<std::uint32_t, Link> links_;
  std::string default_sink_;
  std::uint32_t metadata_id_ = SPA_ID_INVALID;
  pw_metadata* metadata_ = nullptr;
  spa_hook metadata_listener_{};

  std::uint32_t node_ = SPA_ID_INVALID;
  std::string pinned_serial_;
  std::optional<SinkPlace> told_;
};

}  // namespace bass
