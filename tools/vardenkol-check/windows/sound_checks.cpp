#include "sound_checks.h"

#include <windows.h>
// After windows.h, for sf_wchar_open's types.
#include <sndfile.h>

#include <filesystem>

#include "audio/sound_file_access.h"
#include "config/windows/settings_file.h"
#include "core/file_names.h"
#include "text/windows/code_page.h"

namespace vardenkol::check {
namespace {

constexpr const char* kSave = "\"Instellingen opslaan\"";

}  // namespace

std::vector<Check> SoundChecks(const std::string& programDirectory) {
  const std::string settingsPath = RPP(programDirectory) + "settings.dat";
  const std::string unreadable = WhySoundFileUnreadable(settingsPath);
  if (unreadable == "missing") {
    return {
        Failed("settings", settingsPath + " is missing: no sounds are chosen",
               "choose a sound for each channel in the program and press " + std::string(kSave))};
  }
  const auto fields = WindowsSettingsFile(settingsPath).readFields();
  if (!unreadable.empty() || !fields) {
    return {Failed(
        "settings",
        settingsPath + " cannot be read" + (unreadable.empty() ? "" : ": " + unreadable),
        "delete it, then choose the sounds again in the program and press " + std::string(kSave))};
  }
  // A sound named relative to the folder is read from it, as the program makes it its current
  // folder (the zip's speaker-check sounds are).
  std::error_code error;
  std::filesystem::current_path(PathOf(programDirectory), error);
  std::vector<Check> checks = {Passed(
      "settings", settingsPath + ", " + std::to_string(fields->size()) + " channel line(s)")};
  for (std::size_t channel = 0; channel < fields->size(); ++channel) {
    const std::string& path = (*fields)[channel];
    const std::string subject = "Kanaal " + std::to_string(channel + 1);
    if (path.empty() || path == " ") {
      checks.push_back(Passed(subject, "no sound chosen"));
      continue;
    }
    const std::string fix =
        "choose another sound for " + subject + " and press " + std::string(kSave);
    if (const std::string why = WhySoundFileUnreadable(path); !why.empty()) {
      checks.push_back(Failed(subject, path + ": " + why, fix));
      continue;
    }
    SF_INFO info{};
    SNDFILE* sound = sf_wchar_open(Wide(path).c_str(), SFM_READ, &info);
    if (sound == nullptr) {
      checks.push_back(Failed(subject, path + " is not a sound: " + sf_strerror(nullptr), fix));
      continue;
    }
    sf_close(sound);
    checks.push_back(Passed(subject, path + ", " + std::to_string(info.channels) +
                                         " channel(s) at " + std::to_string(info.samplerate) +
                                         " Hz"));
  }
  return checks;
}

}  // namespace vardenkol::check
