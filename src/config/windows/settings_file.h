#pragma once

#include <string>

#include "core/settings_store.h"

namespace vardenkol {

// settings.dat at a full path on Windows: eight lines, each a field in double quotes and
// CR LF, in the system's ANSI code page, while the controller's fields are UTF-8.
class WindowsSettingsFile : public SettingsStore {
 public:
  explicit WindowsSettingsFile(std::string utf8Path);

  std::optional<std::vector<std::string>> readFields() override;
  bool lastReadCut() const override { return lastReadCut_; }
  // Refuses a field with a line end or a NUL byte, and one with a character that the ANSI
  // code page has no place for; the file is then untouched.
  void writeFields(const std::array<std::string, kChannelCount>& fields) override;

 private:
  std::string path_;
  bool lastReadCut_ = false;
};

}  // namespace vardenkol
