/*
 * Keeps one quoted line for each channel, building the whole content in memory before the file is
 * replaced.
 */
#include "config/settings_file.h"

#include <utility>

#include "config/settings_reader.h"
#include "core/channel_name.h"
#include "core/failure.h"

namespace vardenkol {

SettingsFile::SettingsFile(std::string path, WriteCall write)
    : path_(std::move(path)), write_(std::move(write)) {}

std::optional<std::vector<std::string>> SettingsFile::readFields() {
  return ReadSettingsFields(path_);
}

void SettingsFile::writeFields(const std::array<std::string, kChannelCount>& fields) {
  const std::string notSaved = "De instellingen konden niet worden opgeslagen in " + path_;
  std::string bytes;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The length 3 is passed because a plain literal would end at its NUL, and that byte would go
    // unnoticed.
    const std::string& field = fields[channel];
    // Such a field would spill onto the next channel's line when read back.
    if (field.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      throw Failure(notSaved + ": het pad van " + ChannelName(channel) +
                    " bevat een regeleinde of een nulteken.");
    }
    // An empty field still gets its line, a bare pair of quotes, so the channels after it keep
    // their places.
    bytes += '"' + field + "\"\r\n";
  }
  ReplaceFile(path_, bytes, notSaved, write_);
}

}  // namespace vardenkol
