/*
 * Reads the program's settings.dat and tries each sound named in it. A missing or unreadable file
 * ends the work with a single failure; otherwise the result starts with the file itself and goes
 * on with one check per line, made by SoundFileCheck.
 */
#include "sound_checks.h"

#include <filesystem>

#include "audio/sound_file_access.h"
#include "config/windows/settings_file.h"
#include "core/file_names.h"
#include "sound_file_check.h"

namespace vardenkol::check {
namespace {

constexpr const char* kSave = "\"Instellingen opslaan\"";

}  // namespace

std::vector<Check> SoundChecks(const std::string& programDirectory) {
  const std::string settingsPath = RPP(programDirectory) + "settings.dat";
  const std::string unreadable = WhySoundFileUnreadable(settingsPath);
  // Missing is told apart from unreadable because the fix differs: there is nothing to delete
  // first.
  if (unreadable == "missing") {
    return {
        Failed("settings", settingsPath + " is missing: no sounds are chosen",
               "choose a sound for each channel in the program and press " + std::string(kSave))};
  }
  const auto fields = WindowsSettingsFile(settingsPath).readFields();
  // Either test can fail alone, so the reason is added only where there is one.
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
    // Channels are shown from 1: index 0 is "Kanaal 1".
    const std::string subject = "Kanaal " + std::to_string(channel + 1);
    // A line with a single space also means no sound, which passes.
    if (path.empty() || path == " ") {
      checks.push_back(Passed(subject, "no sound chosen"));
      continue;
    }
    checks.push_back(SoundFileCheck(subject, path));
  }
  return checks;
}

}  // namespace vardenkol::check
