/*
 * Reads and saves the channels' fields, and remembers whether the latest read was cut.
 */
#include "config/linux/settings_file.h"

#include <utility>

#include "config/linux/settings_reader.h"

namespace vardenkol {

SettingsFile::SettingsFile(std::string path, WriteCall write)
    : path_(std::move(path)), write_(std::move(write)) {}

std::optional<std::vector<std::string>> SettingsFile::readFields() {
  std::optional<SettingsFields> read = ReadSettingsFields(path_);
  // Set before the early return, so that a failed read clears what an earlier one left.
  lastReadCut_ = read && read->cut;
  if (!read) return std::nullopt;
  return std::move(read->fields);
}

void SettingsFile::writeFields(const std::array<std::string, kChannelCount>& fields) {
  const std::string notSaved = "De instellingen konden niet worden opgeslagen in " + path_;
  std::string bytes;
  // The file is replaced only after this loop, so a failure thrown in it leaves the old settings
  // in place.
  for (int channel = 0; channel < kChannelCount; ++channel) {
    CheckSettingsField(channel, fields[channel], notSaved);
    bytes += SettingsLine(fields[channel]);
  }
  ReplaceFile(path_, bytes, notSaved, write_);
}

}  // namespace vardenkol
