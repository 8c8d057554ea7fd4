/*
 * Brings up the audio library and then watches its output. AudioDeviceStep runs at start-up,
 * before the sounds are loaded: it loads bass.dll, accepts one exact version, opens the device and
 * hands the speaker flags to the channel bank. WatchOutput runs on the timer tick and turns
 * changes of the output into status messages and the outputGone_ flag that SensorFrame reads.
 */
#include <string>

#include "core/controller.h"
#include "core/file_names.h"

namespace vardenkol {
namespace {

constexpr std::uint32_t kBassVersion21 = 0x00010002;
constexpr int kDevice = 1;
constexpr std::uint32_t kOutputRate = 48000;
constexpr std::uint32_t kSpeakerAssignment = 0x800;

// Pair in bits 24-26 (1 front, 2 rear, 3 centre/LFE, 4 side), member in bit 28 or 29.
// Channels 6 and 7 take the side pair right member first.
constexpr std::array<std::uint32_t, kChannelCount> kSpeakerFlags = {
    0x11000000, 0x21000000, 0x12000000, 0x22000000, 0x13000000, 0x23000000, 0x24000000, 0x14000000,
};

}  // namespace

void Controller::AudioDeviceStep() {
  const std::string library = RPP(programDirectory_) + "bass.dll";
  if (!FileExists(library)) Fatal("BASS.DLL does not exists", "BASS.DLL", BoxIcon::Error);

  bool rightVersion = false;
  try {
    platform_.audio.load(library);
    rightVersion = platform_.audio.BASS_GetVersion() == kBassVersion21;
  } catch (const std::exception& failure) {
    // A library that cannot be loaded or called counts as a wrong version.
    Report(Priority::Error, std::string("bass.dll refused: ") + failure.what());
  }
  if (!rightVersion) Fatal("BASS version 2.1 was not loaded", "Incorrect BASS.DLL", BoxIcon::None);

  void* window = platform_.window.nativeHandle();
  if (!platform_.audio.BASS_Init(kDevice, kOutputRate, 0, window)) InitFailed();
  channels_.routeSpeakers(kSpeakerFlags);
  // BASS refuses to initialise a device that is still initialised, so the first opening is freed
  // before the one with kSpeakerAssignment, which stays in force.
  platform_.audio.BASS_Free();
  if (!platform_.audio.BASS_Init(kDevice, kOutputRate, kSpeakerAssignment, window)) InitFailed();
  outputWatch_.opened(platform_.audio, platform_.events.now());
}

void Controller::WatchOutput() {
  const OutputWatch::Change change = outputWatch_.look(platform_.audio, platform_.events.now());
  if (change == OutputWatch::Change::None) return;
  if (change == OutputWatch::Change::FewSpeakers) {
    reporter_.status().failed(outputWatch_.sinkWarning(), reporter_.timeOfDay());
  } else {
    // Lost raises the flag and the remaining kinds of change clear it. Zeroing toldNotPlayed_ lets
    // each channel give its warning once more.
    outputGone_ = change == OutputWatch::Change::Lost;
    toldNotPlayed_ = 0;
    if (outputGone_) reporter_.status().failed("sound server lost", reporter_.timeOfDay());
  }
  PublishStatus();
}

void Controller::InitFailed() {
  // Set before the error is shown, so that a Shutdown arriving meanwhile ends with exit code 1.
  fatalExit_ = "the audio device cannot be initialised";
  reporter_.Error_("Can't initialize device", platform_.audio.BASS_ErrorGetCode());
  EndFatally("OK");
}

}  // namespace vardenkol
