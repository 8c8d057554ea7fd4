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
  SpeakerFlag = kSpeakerFlags;
  platform_.audio.BASS_Free();
  if (!platform_.audio.BASS_Init(kDevice, kOutputRate, kSpeakerAssignment, window)) InitFailed();
  outputWatch_.opened(platform_.audio, platform_.events.now());
}

void Controller::WatchOutput() {
  const OutputWatch::Change change = outputWatch_.look(platform_.audio, platform_.events.now());
  if (change == OutputWatch::Change::None) return;
  if (change == OutputWatch::Change::Lost) {
    status_.failed("sound server lost", std::chrono::system_clock::now());
  }
  if (change == OutputWatch::Change::FewSpeakers) {
    status_.failed(outputWatch_.sinkWarning(), std::chrono::system_clock::now());
  }
  PublishStatus();
}

void Controller::InitFailed() {
  Error_("Can't initialize device");
  Report(Priority::Error, "exit 1: the audio device cannot be initialised");
  platform_.exit.endProgram(1);
}

void Controller::Error_(const std::string& message) {
  const int code = platform_.audio.BASS_ErrorGetCode();
  ShowBox(message + "\r\n\r\nError Code : " + std::to_string(code), "Error", BoxIcon::Exclamation);
}

}  // namespace vardenkol
