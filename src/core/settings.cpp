#include <algorithm>

#include "core/controller.h"
#include "core/file_names.h"

namespace vardenkol {
namespace {

// What a line holds for a channel without an existing sound file.
const std::string kNoSound = " ";

}  // namespace

void Controller::SettingsStep() {
  const auto fields = platform_.settings.readFields();
  if (!fields) return;
  const auto count = std::min<std::size_t>(fields->size(), kChannelCount);
  for (std::size_t channel = 0; channel < count; ++channel) {
    const std::string& path = (*fields)[channel];
    if (FileExists(path)) {
      SoundFile[channel] = path;
    } else if (path != kNoSound && !path.empty()) {
      Report(Priority::Warning, "Kanaal " + std::to_string(channel + 1) + ": the stored sound " +
                                    path + " is gone; the channel stays silent");
    }
  }
}

bool Controller::ChannelLoadingStep() {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const std::string& path = SoundFile[channel];
    if (path.empty() || path == kNoSound) continue;
    if (!LoadChannel(channel, path)) return false;
  }
  return true;
}

void Controller::SaveSettings() {
  std::array<std::string, kChannelCount> fields;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    fields[channel] = FileExists(SoundFile[channel]) ? SoundFile[channel] : kNoSound;
  }
  try {
    platform_.settings.writeFields(fields);
  } catch (const std::exception& failure) {
    // The file on disk is still the previous one; the operator must know this save is not.
    ShowBox(failure.what(), std::nullopt, BoxIcon::Exclamation);
  }
}

}  // namespace vardenkol
