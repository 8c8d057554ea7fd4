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

  PortStep();
  IgnoreFailure([&] { std::filesystem::current_path(programDirectory_); });
  IgnoreFailure([&] { AudioDeviceStep(); });
  IgnoreFailure([&] { SettingsStep(); });
  bool everySoundLoaded = true;
  IgnoreFailure([&] { everySoundLoaded = ChannelLoadingStep(); });
  if (!everySoundLoaded) return;
  Initialised = true;
}

void Controller::Form_Unload() {
  // Each step runs whatever the one before did: the window always closes.
  IgnoreFailure([&] { PortShutdown(); });
  IgnoreFailure([&] { platform_.audio.BASS_Free(); });
  platform_.exit.endProgram(0);
}

void Controller::Command1_Click(int channel) {
  PlayChannel(channel);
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
    platform_.boxes.open(failure.what(), std::nullopt, BoxIcon::None,
                         [this] { failureBoxOpen_ = false; });
  }
}

void Controller::Fatal(const std::string& text, const std::string& caption, BoxIcon icon) {
  platform_.boxes.show(text, caption, icon);
  platform_.exit.endProgram(1);
}

}  // namespace vardenkol
