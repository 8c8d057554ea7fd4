#pragma once

#include <memory>

#include "child_process.h"
#include "sound_server.h"

namespace test_pulse {

// A private PulseAudio daemon with the 7.1 null sink.
class PulseServer : public SoundServer {
 public:
  // Whether pulseaudio, pactl and parec are installed; tests skip without them.
  static bool installed();

  // Starts the daemon; see start().
  PulseServer();
  ~PulseServer() override;

  void start() override;
  void stop() override;
  std::vector<pid_t> processes() const override;
  void remove_sink(const std::string& name) override;
  void make_speakers_again() override;

 private:
  std::unique_ptr<test_support::ChildProcess> daemon_;
};

}  // namespace test_pulse
