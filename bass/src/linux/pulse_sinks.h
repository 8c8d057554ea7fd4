#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "bass/output.h"

namespace bass {

// The server's sinks and its default sink, followed through the server's events, and one
// stream kept on a sink with the eight speakers of 7.1 wherever one is there: the server
// moves a stream to the default sink when its sink goes, and never back by itself. Runs in
// the main loop of the stream's connection.
class PulseSinks {
 public:
  PulseSinks(pa_context* context, std::function<void(const SinkPlace&)> placed);
  PulseSinks(const PulseSinks&) = delete;
  PulseSinks& operator=(const PulseSinks&) = delete;

  // Asks for the sinks, the default one and their changes; known() once answered.
  void ask();
  bool known() const { return answers_ >= 2; }
  // The name of the 7.1 sink a new stream should go to: the default sink where it has the 7.1
  // speakers, else the first that has them.
  std::optional<std::string> seven_one_target() const;
  // From here on this stream is followed and kept on a 7.1 sink.
  void follow(pa_stream* stream);
  // The stream is about to go.
  void forget() { stream_ = nullptr; }

 private:
  struct Sink {
    std::string name;
    bool seven_one = false;
  };

  static void on_sink(pa_context* context, const pa_sink_info* info, int eol, void* data);
  static void on_server(pa_context* context, const pa_server_info* info, void* data);
  static void on_event(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index,
                       void* data);
  static void on_moved(pa_stream* stream, void* data);
  // Tells where the stream plays and moves it back to a 7.1 sink where it strayed.
  void look();
  const std::pair<const std::uint32_t, Sink>* sink_with_seven_one() const;

  pa_context* const context_;
  const std::function<void(const SinkPlace&)> placed_;
  int answers_ = 0;
  std::map<std::uint32_t, Sink> sinks_;
  std::string default_sink_;
  pa_stream* stream_ = nullptr;
  std::optional<std::uint32_t> moving_to_;
  std::optional<SinkPlace> told_;
};

}  // namespace bass
