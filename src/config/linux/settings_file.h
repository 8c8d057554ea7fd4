#pragma once

#include <unistd.h>

#include <string>

#include "config/linux/replace_file.h"
#include "core/settings_store.h"

namespace vardenkol {

// settings.dat at a full path: eight lines, each a field in double quotes and CR LF.
class SettingsFile : public SettingsStore {
 public:
  explicit SettingsFile(std::string path, WriteCall write = ::write);

  std::optional<std::vector<std::string>> readFields() override;
  bool lastReadCut() const override { return lastReadCut_; }
  // Refuses a field with a line end or a NUL byte, which the file cannot hold.
  void writeFields(const std::array<std::string, kChannelCount>& fields) override;

 private:
  std::string path_;
  bool lastReadCut_ = false;
  WriteCall write_;
};

}  // namespace vardenkol
