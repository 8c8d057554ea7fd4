#include "core/controller.h"

#include <filesystem>
#include <utility>

#include "core/ignore_failure.h"

namespace vardenkol {

Controller::Controller(std::string programDirectory, Platform platform)
    : programDirectory_(std::move(programDirectory)), platform_(platform) {}

void Controller::Form_Load() {
  Initialised = false;
  Running = false;
  SeqChannel = -1;
  Report(Priority::Info, "start in " + programDirectory_);
  PublishStatus();

  PortStep();
  IgnoreFailure([&] { std::filesystem::current_path(programDirectory_); });
  IgnoreFailure([&] { AudioDeviceStep(); });
  IgnoreFailure([&] { SettingsStep(); });
  bool everySoundLoaded = true;
  IgnoreFailure([&] { everySoundLoaded = ChannelLoadingStep(); });
  if (!everySoundLoaded) {
    Report(Priority::Warning,
           "start-up ended at a sound that cannot be played: the later channels and the test "
           "run stay off until a new sound is chosen for it");
    return;
  }
  Initialised = true;
}

void Controller::Form_Unload() {
  // Each step runs whatever the one before did: the window always closes.
  const bool portClosed = IgnoreFailure([&] { PortShutdown(); });
  bool libraryFreed = false;
  IgnoreFailure([&] { libraryFreed = platform_.audio.BASS_Free(); });
  Report(Priority::Info, std::string("exit 0 after the shutdown: port ") +
                             (portClosed ? "closed" : "not closed") + ", audio library " +
                             (libraryFreed ? "freed" : "not freed"));
  platform_.exit.endProgram(0);
}

void Controller::Command1_Click(int channel) {
  PlayChannel(channel, PlayCause::TestButton);
}

void Controller::btnOpen_Click(int channel) {
  SelectSound(channel);
}

void Controller::test_Click() {
  Running = false;
}

void Controller::Opslaan_Click() {
  SaveSettings();
}

void Controller::Timer1_Timer() {
  sensorChatter_.flush(platform_.events.now());
  WatchOutput();
  ReportFailure([&] {
    SequenceStep();
    IndicatorPass();
    if (ComOpen) FrameStep();
  });
}

void Controller::Timer2_Timer() {
  ReportFailure([&] { HandshakeAttempt(); });
}

void Controller::ReportFailure(const std::function<void()>& tick) {
  try {
    tick();
  } catch (const std::exception& failure) {
    // The box must not hold up the ticks, and a lasting fault must not stack boxes.
    if (failureBoxOpen_) return;
    failureBoxOpen_ = true;
    OpenBox(failure.what(), BoxIcon::None, [this] { failureBoxOpen_ = false; });
  }
}

void Controller::Fatal(const std::string& text, const std::string& caption, BoxIcon icon) {
  ShowBox(text, caption, icon);
  Report(Priority::Error, "exit 1: " + OneLine(text));
  platform_.exit.endProgram(1);
}

}  // namespace vardenkol
