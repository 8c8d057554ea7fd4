/*
 * Holds a library stream handle for each channel and starts it on request. The speaker flags must
 * be routed before LoadChannel, because they are passed when a stream is created, and PlayChannel
 * needs a stream that loaded. Results go to the journal, the window captions and the status.
 */
#include "core/channel_bank.h"

#include "core/channel_name.h"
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

}  // namespace

bool ChannelBank::LoadChannel(int channel, const std::string& path) {
  // The old stream is freed first, so a refused file leaves the channel with handle 0 and no
  // sound, not with its previous one.
  audio_.BASS_StreamFree(Chan_.at(channel));
  Chan_.at(channel) = audio_.BASS_StreamCreateFile(path, SpeakerFlag_.at(channel));
  if (Chan_.at(channel) == 0) {
    // Read before any further library call, because BASS keeps only the code of the latest one.
    const int code = audio_.BASS_ErrorGetCode();
    const std::string cause = audio_.whyFileRefused(path);
    reporter_.write(Priority::Error, ChannelName(channel) + ": refused " + path + ", error code " +
                                         std::to_string(code) +
                                         (cause.empty() ? "" : " (" + cause + ")"));
    window_.setOpenCaption(channel, "click here to open a file...");
    reporter_.Error_("Can't play the file", code);
    return false;
  }
  reporter_.write(Priority::Info, ChannelName(channel) + ": loaded " + path);
  window_.setOpenCaption(channel, FileNameOf(path));
  return true;
}

bool ChannelBank::PlayChannel(int channel, PlayCause cause) {
  if (!audio_.BASS_ChannelPlay(Chan_.at(channel), false)) return false;
  // The name comes from SoundFile_, which LoadChannel does not set: the caller must call
  // keepSoundFile, or the journal names another sound than the one heard.
  reporter_.write(Priority::Info, ChannelName(channel) + " plays " +
                                      FileNameOf(SoundFile_.at(channel)) + " on the " +
                                      kSpeakerNames.at(channel) + " speaker (" + CauseName(cause) +
                                      ")");
  reporter_.status().played();
  reporter_.publishStatus();
  return true;
}

bool ChannelBank::IsPlaying(std::int16_t channel) {
  if (channel == -1) return false;
  // Any non-zero state counts as playing; in BASS that includes a stalled or paused stream.
  return audio_.BASS_ChannelIsActive(Chan_.at(channel)) != 0;
}

}  // namespace vardenkol
