/*
 * Carries the channels' sound file paths between the settings store and channels_, and loads the
 * sounds from there. SettingsStep takes over the stored paths whose files exist, and
 * ChannelLoadingStep then loads what channels_ holds, so it has to run after it. SaveSettings goes
 * the other way and writes one field a channel.
 */
#include <algorithm>

#include "core/channel_name.h"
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
  if (platform_.settings.lastReadCut()) {
    Report(Priority::Warning,
           "settings.dat is longer than eight paths can make it; only its "
           "start is read, and the file is left as it is");
  }
  // Three stored fields fill channels 0 to 2 and leave the others as they were.
  const auto count = std::min<std::size_t>(fields->size(), kChannelCount);
  for (std::size_t channel = 0; channel < count; ++channel) {
    const std::string& path = (*fields)[channel];
    if (FileExists(path)) {
      channels_.keepSoundFile(static_cast<int>(channel), path);
    } else if (path != kNoSound && !path.empty()) {
      Report(Priority::Warning, ChannelName(static_cast<int>(channel)) + ": the stored sound " +
                                    path + " is gone; the channel stays silent");
    }
  }
}

bool Controller::ChannelLoadingStep() {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const std::string& path = channels_.SoundFile(channel);
    if (path.empty() || path == kNoSound) continue;
    // The first sound that fails to load ends the step; the channels after it are not tried.
    if (!channels_.LoadChannel(channel, path)) return false;
  }
  return true;
}

void Controller::SaveSettings() {
  std::array<std::string, kChannelCount> fields;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    const std::string& path = channels_.SoundFile(channel);
    // A path whose file is gone is replaced by the single space, which SettingsStep later passes
    // over without a warning.
    fields[channel] = FileExists(path) ? path : kNoSound;
  }
  try {
    platform_.settings.writeFields(fields);
  } catch (const std::exception& failure) {
    // The file on disk is still the previous one; the operator must know this save is not.
    reporter_.showBox(failure.what(), std::nullopt, BoxIcon::Exclamation);
  }
}

}  // namespace vardenkol
