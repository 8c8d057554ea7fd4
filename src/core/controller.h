#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/audio_library.h"
#include "core/channel_bank.h"
#include "core/event_pump.h"
#include "core/indicators.h"
#include "core/journal.h"
#include "core/link_session.h"
#include "core/open_file_dialog.h"
#include "core/output_watch.h"
#include "core/program_exit.h"
#include "core/reporter.h"
#include "core/sensor_chatter.h"
#include "core/serial_port.h"
#include "core/settings_store.h"
#include "core/test_run.h"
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

// The one object behind frmSpeakers: every event entry point, and the parts that hold the
// state: the channel bank, the test run, the indicators and the link session.
class Controller {
 public:
  Controller(std::string programDirectory, Platform platform);

  // Event entry points.
  void Form_Load();
  void Form_Unload();  // the window closed; ends the program
  // A stop for this reason, told in the journal; ends the program as Form_Unload does, or
  // with exit 1 while a fatal start-up box waits for OK.
  void Shutdown(const std::string& reason);
  void Command1_Click(int channel);
  void btnOpen_Click(int channel);
  void test_Click();
  void Opslaan_Click();
  void Timer1_Timer();
  void Timer2_Timer();

  // Start-up completed its last step.
  bool initialised() const { return Initialised; }
  ChannelBank& channels() { return channels_; }
  const TestRun& testRun() const { return testRun_; }
  const LinkSession& link() const { return link_; }
  const Indicators& indicators() const { return indicators_; }

 private:
  // Start-up steps, each defined with its subsystem.
  void AudioDeviceStep();         // audio_device.cpp
  void SettingsStep();            // settings.cpp
  bool ChannelLoadingStep();      // settings.cpp; false when a stored sound failed
  void SaveSettings();            // settings.cpp
  void SelectSound(int channel);  // sound_selection.cpp

  void IndicatorPass();
  void SensorFrame(std::uint8_t mask);
  void InitFailed();   // audio_device.cpp
  void WatchOutput();  // audio_device.cpp
  // Runs a tick; a failure ends it and opens a box that leaves the ticks running, unless
  // such a box is open already. Returns the box it opened.
  std::optional<OpenBox> ReportFailure(const std::function<void()>& tick);
  // Shows the box, then ends the program with exit 1.
  void Fatal(const std::string& text, const std::string& caption, BoxIcon icon);
  // Ends the program after a fatal box, telling `fatalExit_` and what ended the box.
  void EndFatally(const std::string& endedBy);

  void Report(Priority priority, const std::string& line) { reporter_.write(priority, line); }
  void PublishStatus() { reporter_.publishStatus(); }

  std::string programDirectory_;
  Platform platform_;
  Reporter reporter_{platform_.journal, platform_.boxes, platform_.events};
  ChannelBank channels_{platform_.audio, platform_.window, reporter_};
  TestRun testRun_;
  Indicators indicators_{platform_.window};
  LinkSession link_{platform_.Comport, platform_.window, indicators_, platform_.events, reporter_};
  SensorChatter sensorChatter_{platform_.journal};
  OutputWatch outputWatch_{platform_.journal};
  bool Initialised = false;
  bool failureBoxOpen_ = false;
  // The failure box of a lost line, while it is open.
  std::optional<OpenBox> lineBox_;
  // The exit's reason while a box that ends the program waits for OK.
  std::optional<std::string> fatalExit_;
  bool outputGone_ = false;
  // The channels whose sensor was told not played while the output is gone.
  std::uint8_t toldNotPlayed_ = 0;
};

}  // namespace vardenkol
