#include "core/controller.h"

#include <filesystem>
#include <utility>

#include "core/channel_name.h"
#include "core/file_names.h"
#include "core/ignore_failure.h"

namespace vardenkol {

Controller::Controller(std::string programDirectory, Platform platform)
    : programDirectory_(std::move(programDirectory)), platform_(platform) {}

void Controller::Form_Load() {
  Initialised = false;
  testRun_.reset();
  Report(Priority::Info, "start in " + programDirectory_);
  PublishStatus();

  link_.PortStep();
  IgnoreFailure([&] { std::filesystem::current_path(PathOf(programDirectory_)); });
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
  Shutdown("window closed");
}

void Controller::Shutdown(const std::string& reason) {
  // A box that ends the program ends it as its OK does.
  if (fatalExit_) EndFatally("a stop: " + reason);
  // Each step runs whatever the one before did: the window always closes.
  bool portWasOpen = false;
  const bool portClosed = IgnoreFailure([&] { portWasOpen = link_.PortShutdown(); });
  bool libraryFreed = false;
  IgnoreFailure([&] { libraryFreed = platform_.audio.BASS_Free(); });
  const char* port = !portWasOpen ? "not open" : portClosed ? "closed" : "not closed";
  Report(Priority::Info, std::string("exit 0 after the shutdown: port ") + port +
                             ", audio library " + (libraryFreed ? "freed" : "not freed") +
                             "; reason: " + reason);
  platform_.exit.endProgram(0);
}

void Controller::Command1_Click(int channel) {
  channels_.PlayChannel(channel, PlayCause::TestButton);
}

void Controller::btnOpen_Click(int channel) {
  SelectSound(channel);
}

void Controller::test_Click() {
  testRun_.makeDue();
}

void Controller::Opslaan_Click() {
  SaveSettings();
}

void Controller::Timer1_Timer() {
  sensorChatter_.flush(platform_.events.now());
  WatchOutput();
  const bool linked = link_.ExtHW();
  const auto box = ReportFailure([&] {
    if (Initialised) testRun_.SequenceStep(channels_);
    IndicatorPass();
    if (link_.ComOpen()) link_.FrameStep([this](std::uint8_t mask) { SensorFrame(mask); });
  });
  // The frame step is the last: a link that failed in this tick failed there.
  if (box && linked && !link_.ExtHW()) lineBox_ = box;
}

void Controller::Timer2_Timer() {
  ReportFailure([&] { link_.HandshakeAttempt(); });
  // Left open, the box would say the opposite of what is true.
  if (lineBox_ && link_.ExtHW()) {
    reporter_.closeBox(*std::exchange(lineBox_, std::nullopt), "the line is back");
  }
}

void Controller::IndicatorPass() {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    indicators_.showPlaying(channel, channels_.IsPlaying(static_cast<std::int16_t>(channel)));
  }
}

// Bit i of the mask: the sensor of channel i is active.
void Controller::SensorFrame(std::uint8_t mask) {
  // The chatter filter decides only whether the status is told; the loop below acts on every
  // frame.
  if (sensorChatter_.frame(mask, platform_.events.now())) {
    reporter_.status().sensorEvent(DescribeSensors(mask), reporter_.timeOfDay());
    PublishStatus();
  }
  // With mask 0x05, bits 0 and 2 are set: channel 2 is handled first, then channel 0, and the
  // other six are shown as free. A channel that still plays is passed over, so a held sensor
  // starts its sound again only after it has ended.
  for (int channel = kChannelCount - 1; channel >= 0; --channel) {
    const std::uint8_t bit = 1u << channel;
    if ((mask & bit) == 0) {
      indicators_.sensorFree(channel);
    } else if (!channels_.IsPlaying(static_cast<std::int16_t>(channel))) {
      indicators_.sensorStarts(channel);
      const bool played = channels_.PlayChannel(channel, PlayCause::Sensor);
      // Once a channel each time the output goes, not at every frame of a held sensor.
      const bool hasSound = channels_.Chan(channel) != 0;
      // A channel with handle 0 has no stream to play, so its failure is not blamed on the output.
      // For channel 2 the bit is 0x04; it stays in toldNotPlayed_ until WatchOutput clears the
      // whole field.
      if (!played && hasSound && outputGone_ && (toldNotPlayed_ & bit) == 0) {
        toldNotPlayed_ |= bit;
        Report(Priority::Warning,
               ChannelName(channel) + ": sensor not played: the audio output is gone");
      }
    }
  }
}

std::optional<OpenBox> Controller::ReportFailure(const std::function<void()>& tick) {
  try {
    tick();
  } catch (const std::exception& failure) {
    // The box must not hold up the ticks, and a lasting fault must not stack boxes.
    if (failureBoxOpen_) return std::nullopt;
    failureBoxOpen_ = true;
    return reporter_.openBox(failure.what(), BoxIcon::None, [this] {
      failureBoxOpen_ = false;
      lineBox_.reset();
    });
  }
  return std::nullopt;
}

void Controller::Fatal(const std::string& text, const std::string& caption, BoxIcon icon) {
  // Stored before the box is shown: a Shutdown that arrives while it is up then finds the reason
  // and ends with code 1, not 0.
  fatalExit_ = OneLine(text);
  reporter_.showBox(text, caption, icon);
  EndFatally("OK");
}

void Controller::EndFatally(const std::string& endedBy) {
  // fatalExit_ must hold a text here, as it is dereferenced unchecked: Fatal and InitFailed set it
  // first, and Shutdown tests it.
  Report(Priority::Error, "exit 1: " + *fatalExit_ + "; the box ended by " + endedBy);
  platform_.exit.endProgram(1);
}

}  // namespace vardenkol
