/*
 * Brings up the audio output at start-up and watches it afterwards. AudioDeviceStep finds, loads
 * and initialises bass.dll, turning to a fatal box when that fails, and sets the speaker of each
 * channel before start-up loads the sounds. WatchOutput, called on Timer1's ticks, turns changes
 * of the output into status and outputGone_, which SensorFrame reads.
 */
#include <string>

#include "bass.h"
#include "core/controller.h"
#include "core/file_names.h"

namespace vardenkol {
namespace {

constexpr std::uint32_t kOutputRate = 48000;

// Channels 6 and 7 take the side pair right member first.
constexpr std::array<std::uint32_t, kChannelCount> kSpeakerFlags = {
    BASS_PAIR_FRONT | BASS_MEMBER_LEFT,      BASS_PAIR_FRONT | BASS_MEMBER_RIGHT,
    BASS_PAIR_REAR | BASS_MEMBER_LEFT,       BASS_PAIR_REAR | BASS_MEMBER_RIGHT,
    BASS_PAIR_CENTRE_LFE | BASS_MEMBER_LEFT, BASS_PAIR_CENTRE_LFE | BASS_MEMBER_RIGHT,
    BASS_PAIR_SIDE | BASS_MEMBER_RIGHT,      BASS_PAIR_SIDE | BASS_MEMBER_LEFT,
};

}  // namespace

void Controller::AudioDeviceStep() {
  const std::string library = RPP(programDirectory_) + "bass.dll";
  if (!FileExists(library)) Fatal("BASS.DLL does not exists", "BASS.DLL", BoxIcon::Error);

  bool rightVersion = false;
  try {
    platform_.audio.load(library);
    rightVersion = platform_.audio.BASS_GetVersion() == BASS_VERSION;
  } catch (const std::exception& failure) {
    // A library that cannot be loaded or called counts as a wrong version.
    Report(Priority::Error, std::string("bass.dll refused: ") + failure.what());
  }
  if (!rightVersion) Fatal("BASS version 2.1 was not loaded", "Incorrect BASS.DLL", BoxIcon::None);

  void* window = platform_.window.nativeHandle();
  if (!platform_.audio.BASS_Init(BASS_DEVICE_DEFAULT, kOutputRate, 0, window)) InitFailed();
  channels_.routeSpeakers(kSpeakerFlags);
  // The first BASS_Init has to be undone: a device that is still open cannot be initialised again
  // with the 7.1 flag.
  platform_.audio.BASS_Free();
  if (!platform_.audio.BASS_Init(BASS_DEVICE_DEFAULT, kOutputRate, BASS_INIT_SEVEN_ONE, window))
    InitFailed();
  outputWatch_.opened(platform_.audio, platform_.events.now());
}

void Controller::WatchOutput() {
  const OutputWatch::Change change = outputWatch_.look(platform_.audio, platform_.events.now());
  if (change == OutputWatch::Change::None) return;
  if (change == OutputWatch::Change::FewSpeakers) {
    reporter_.status().failed(outputWatch_.sinkWarning(), reporter_.timeOfDay());
  } else {
    outputGone_ = change == OutputWatch::Change::Lost;
    // Emptied at each such change, so that a held sensor's channel is warned about once per loss.
    toldNotPlayed_ = 0;
    if (outputGone_) reporter_.status().failed("sound server lost", reporter_.timeOfDay());
  }
  PublishStatus();
}

void Controller::InitFailed() {
  // Set before the box: a Shutdown while it waits then goes to EndFatally, which reads this and
  // exits with 1 instead of 0.
  fatalExit_ = "the audio device cannot be initialised";
  // Before the box, which waits for its OK.
  outputWatch_.refused(platform_.audio);
  reporter_.Error_("Can't initialize device", platform_.audio.BASS_ErrorGetCode());
  EndFatally("OK");
}

}  // namespace vardenkol
