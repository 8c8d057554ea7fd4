#include "core/controller.h"
#include "core/file_names.h"

namespace vardenkol {
namespace {

// Where each channel sounds, as the installer's wiring table names the speakers.
constexpr std::array<const char*, kChannelCount> kSpeakerNames = {
    "front left",   "front right",     "rear left",  "rear right",
    "front centre", "subwoofer (LFE)", "side right", "side left",
};

const char* CauseName(PlayCause cause) {
  switch (cause) {
    case PlayCause::Sensor:
      return "sensor";
    case PlayCause::TestButton:
      return "Test button";
    case PlayCause::TestRun:
      return "test run";
    case PlayCause::Choice:
      return "choice";
  }
  return "";
}

std::string ChannelName(int channel) {
  return "Kanaal " + std::to_string(channel + 1);
}

}  // namespace

bool Controller::LoadChannel(int channel, const std::string& path) {
  platform_.audio.BASS_StreamFree(Chan.at(channel));
  Chan.at(channel) = platform_.audio.BASS_StreamCreateFile(path, SpeakerFlag.at(channel));
  if (Chan.at(channel) == 0) {
    const std::string cause = platform_.audio.whyFileRefused(path);
    Report(Priority::Error, ChannelName(channel) + ": refused " + path + ", error code " +
                                std::to_string(platform_.audio.BASS_ErrorGetCode()) +
                                (cause.empty() ? "" : " (" + cause + ")"));
    platform_.window.setOpenCaption(channel, "click here to open a file...");
    Error_("Can't play the file");
    return false;
  }
  Report(Priority::Info, ChannelName(channel) + ": loaded " + path);
  platform_.window.setOpenCaption(channel, FileNameOf(path));
  return true;
}

void Controller::PlayChannel(int channel, PlayCause cause) {
  if (!platform_.audio.BASS_ChannelPlay(Chan.at(channel), false)) return;
  Report(Priority::Info, ChannelName(channel) + " plays " + FileNameOf(SoundFile.at(channel)) +
                             " on the " + kSpeakerNames.at(channel) + " speaker (" +
                             CauseName(cause) + ")");
  status_.played();
  PublishStatus();
}

bool Controller::IsPlaying(std::int16_t channel) {
  if (channel == -1) return false;
  return platform_.audio.BASS_ChannelIsActive(Chan.at(channel)) != 0;
}

}  // namespace vardenkol
