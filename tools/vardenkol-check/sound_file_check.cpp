/*
 * Tries a sound in two steps: a readability test with its own reason, then a real open through
 * OpenSound, closed again at once, whose header fills the passing line.
 */
#include "sound_file_check.h"

#include "audio/sound_file_access.h"

namespace vardenkol::check {

Check SoundFileCheck(const std::string& subject, const std::string& path) {
  const std::string fix =
      "choose another sound for " + subject + " and press \"Instellingen opslaan\"";
  if (const std::string why = WhySoundFileUnreadable(path); !why.empty()) {
    return Failed(subject, path + ": " + why, fix);
  }
  SF_INFO info{};
  SNDFILE* sound = OpenSound(path, &info);
  // With no handle to ask, a null one gives libsndfile's last open error.
  if (sound == nullptr)
    return Failed(subject, path + " is not a sound: " + sf_strerror(nullptr), fix);
  sf_close(sound);
  return Passed(subject, path + ", " + std::to_string(info.channels) + " channel(s) at " +
                             std::to_string(info.samplerate) + " Hz");
}

}  // namespace vardenkol::check
