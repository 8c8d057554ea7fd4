#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/audio_library.h"
#include "core/channel_count.h"
#include "core/event_pump.h"
#include "core/journal.h"
#include "core/open_file_dialog.h"
#include "core/output_watch.h"
#include "core/program_exit.h"
#include "core/sensor_chatter.h"
#include "core/serial_port.h"
#include "core/service_status.h"
#include "core/settings_store.h"
#include "core/window.h"

namespace vardenkol {

// What the controller talks to. Each piece outlives the controller.
struct Platform {
  Window& window;
  MessageBoxes& boxes;
  OpenFileDialog& cmdOpenFile;
  SerialPort& Comport;
  AudioLibrary& audio;
  SettingsStore& settings;
  EventPump& events;
  ProgramExit& exit;
  Journal& journal = SilentJournal();
};

// What started a channel, as the journal tells it.
enum class PlayCause { Sensor, TestButton, TestRun, Choice };

// The one object behind frmSpeakers: all run-time state and every event entry point.
// The member routines are grouped by subsystem, each group in its own source file.
class Controller {
 public:
  Controller(std::string programDirectory, Platform platform);

  // Event entry points (controller.cpp).
  void Form_Load();
  void Form_Unload();  // ends the program
  void Command1_Click(int channel);
  void btnOpen_Click(int channel);
  void test_Click();
  void Opslaan_Click();
  void Timer1_Timer();
  void Timer2_Timer();

  // Shared routines.
  void Error_(const std::string& message);
  bool LoadChannel(int channel, const std::string& path);
  void PlayChannel(int channel, PlayCause cause = PlayCause::TestButton);
  bool IsPlaying(std::int16_t channel);

  // The steps of the two ticks.
  void SequenceStep();      // test_sequence.cpp
  void IndicatorPass();     // indicators.cpp
  void FrameStep();         // link.cpp
  void HandshakeAttempt();  // link.cpp

  // Window-level state.
  bool ComOpen = false;
  bool ExtHW = false;
  bool Initialised = false;
  bool Running = false;
  std::int16_t SeqChannel = -1;
  std::string RxBuffer;

  // Per-channel tables.
  std::array<std::uint32_t, kChannelCount> SpeakerFlag{};
  std::array<std::uint32_t, kChannelCount> Chan{};
  std::array<std::string, kChannelCount> SoundFile;

 private:
  // Start-up steps, each defined with its subsystem.
  void PortStep();                // link.cpp
  void AudioDeviceStep();         // audio_device.cpp
  void SettingsStep();            // settings.cpp
  bool ChannelLoadingStep();      // settings.cpp; false when a stored sound failed
  void PortShutdown();            // link.cpp
  void SaveSettings();            // settings.cpp
  void SelectSound(int channel);  // sound_selection.cpp

  void LinkFailed();                         // link.cpp
  void LineLost(const std::string& reason);  // link.cpp
  void SensorFrame(std::uint8_t mask);       // link.cpp
  void InitFailed();                         // audio_device.cpp
  void WatchOutput();                        // audio_device.cpp
  // Runs a tick; a failure ends it and opens a box that leaves the ticks running, unless
  // such a box is open already.
  void ReportFailure(const std::function<void()>& tick);
  // Shows the box, then ends the program.
  void Fatal(const std::string& text, const std::string& caption, BoxIcon icon);
  // Every box goes through these, so that the journal and the status line tell it.
  void ShowBox(const std::string& text, const std::optional<std::string>& caption, BoxIcon icon);
  void OpenBox(const std::string& text, BoxIcon icon, std::function<void()> closed);
  void BoxOpened(const std::string& text, BoxIcon icon);
  void BoxClosed(const std::string& text);

  void Report(Priority priority, const std::string& line);
  void PublishStatus();

  std::string programDirectory_;
  Platform platform_;
  bool failureBoxOpen_ = false;
  SensorChatter sensorChatter_{platform_.journal};
  OutputWatch outputWatch_{platform_.journal};
  ServiceStatus status_;
  int handshakeAttempts_ = 0;
  bool noAnswerReported_ = false;
};

}  // namespace vardenkol
