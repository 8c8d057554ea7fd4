#include "core/controller.h"
#include "core/file_names.h"

namespace vardenkol {

bool Controller::LoadChannel(int channel, const std::string& path) {
  platform_.audio.BASS_StreamFree(Chan.at(channel));
  Chan.at(channel) = platform_.audio.BASS_StreamCreateFile(path, SpeakerFlag.at(channel));
  if (Chan.at(channel) == 0) {
    platform_.window.setOpenCaption(channel, "click here to open a file...");
    Error_("Can't play the file");
    return false;
  }
  platform_.window.setOpenCaption(channel, FileNameOf(path));
  return true;
}

void Controller::PlayChannel(int channel) {
  platform_.audio.BASS_ChannelPlay(Chan.at(channel), false);
}

bool Controller::IsPlaying(std::int16_t channel) {
  if (channel == -1) return false;
  return platform_.audio.BASS_ChannelIsActive(Chan.at(channel)) != 0;
}

}  // namespace vardenkol
