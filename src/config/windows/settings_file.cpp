/*
 * Moves the channels' paths between settings.dat and the program, translating the ANSI code page
 * on disk to and from UTF-8. Reading feeds ReadFile to the shared parser and converts the fields
 * it returns; writing checks and converts all of them into one buffer, which then replaces the
 * file as a whole.
 */
#include "config/windows/settings_file.h"

#include <windows.h>

#include <utility>

#include "config/settings_format.h"
#include "config/windows/replace_file.h"
#include "core/channel_name.h"
#include "core/failure.h"
#include "text/windows/code_page.h"

namespace vardenkol {

WindowsSettingsFile::WindowsSettingsFile(std::string utf8Path) : path_(std::move(utf8Path)) {}

std::optional<std::vector<std::string>> WindowsSettingsFile::readFields() {
  const HANDLE file =
      CreateFileW(Wide(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // Cleared before the early returns, so that a file that cannot be opened does not keep an
  // earlier read's answer.
  lastReadCut_ = false;
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  // A pipe or a device in the file's place is no settings file.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return std::nullopt;
  }
  SettingsFields read = ParseSettingsFields([file](char* buffer, std::size_t size) {
    DWORD count = 0;
    // Success with zero bytes is the end of the file, so a read error needs a value of its own.
    if (!ReadFile(file, buffer, static_cast<DWORD>(size), &count, nullptr))
      return std::ptrdiff_t{-1};
    return static_cast<std::ptrdiff_t>(count);
  });
  CloseHandle(file);
  lastReadCut_ = read.cut;
  for (std::string& field : read.fields) field = FromAnsiCodePage(field);
  // A member is not moved implicitly on return: this saves a copy of the strings.
  return std::move(read.fields);
}

void WindowsSettingsFile::writeFields(const std::array<std::string, kChannelCount>& fields) {
  const std::string notSaved = "De instellingen konden niet worden opgeslagen in " + path_;
  std::string bytes;
  for (int channel = 0; channel < kChannelCount; ++channel) {
    CheckSettingsField(channel, fields[channel], notSaved);
    const std::optional<std::string> ansi = ToAnsiCodePage(fields[channel]);
    if (!ansi) {
      throw Failure(notSaved + ": het pad van " + ChannelName(channel) +
                    " bevat een teken dat de codetabel van Windows niet kan opslaan.");
    }
    bytes += SettingsLine(*ansi);
  }
  ReplaceFileContents(path_, bytes, notSaved);
}

}  // namespace vardenkol
