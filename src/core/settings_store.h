#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/channel_count.h"

namespace vardenkol {

// settings.dat as the controller sees it: one field a channel, channel 0 first.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The fields read from the file, at most eight; nothing when it cannot be opened.
  virtual std::optional<std::vector<std::string>> readFields() = 0;
  // Whether the last read stopped short of the file's end, at the longest file that eight
  // paths make; the rest is left unread and the file as it is.
  virtual bool lastReadCut() const = 0;
  // Replaces the file with these fields. Throws Failure when that cannot be completed,
  // and then the file on disk is still the one before.
  virtual void writeFields(const std::array<std::string, kChannelCount>& fields) = 0;
};

}  // namespace vardenkol
