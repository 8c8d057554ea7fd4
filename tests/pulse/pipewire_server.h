#pragma once

#include <memory>
#include <vector>

#include "child_process.h"
#include "sound_server.h"

namespace test_pulse {

// A private PipeWire server with the 7.1 null sink: pipewire, its session manager wireplumber
// and pipewire-pulse for PulseAudio clients, on a session bus of their own.
class PipeWireServer : public SoundServer {
 public:
  // Whether the server's programs and parec are installed; tests skip without them.
  static bool installed();

  // Starts the server; see start().
  PipeWireServer();
  ~PipeWireServer() override;

  void start() override;
  void stop() override;
  std::vector<pid_t> processes() const override;

  // The 7.1 sink taken away, as a USB card that resets, and made again. Each returns once
  // the server has done it; throws std::runtime_error when it refuses.
  void remove_sink(const std::string& name) override;
  void make_speakers_again() override;
  // The session manager, which links streams to sinks, stopped and started again.
  void stop_session_manager();
  void start_session_manager();

 private:
  // Starts `program` with its output in a file named after it.
  void launch(const std::vector<std::string>& argv);
  [[noreturn]] void fail(const std::string& what);
  bool has_default_sink();

  std::vector<std::unique_ptr<test_support::ChildProcess>> processes_;
  std::unique_ptr<test_support::ChildProcess> session_manager_;
};

}  // namespace test_pulse
