/*
 * Checks `bass.dll` in three steps, each needing the one before: the entry exists, it loads, and
 * it reports the expected version. The first step that fails decides the result, and each failure
 * carries the caller's `fix`.
 */
#include <filesystem>

#include "audio/bass_library.h"
#include "check.h"
#include "core/file_names.h"

namespace vardenkol::check {

Check LibraryCheck(const std::string& programDirectory, const std::string& fix) {
  const std::string path = RPP(programDirectory) + "bass.dll";
  const std::string subject = "audio library";
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(PathOf(path), error);
  // A missing file may set `error` too, so it is let through here to get its own message below.
  if (error && status.type() != std::filesystem::file_type::not_found) {
    return Failed(subject, path + " cannot be looked at: " + error.message(), fix);
  }
  if (!std::filesystem::exists(status)) return Failed(subject, path + " is missing", fix);
  try {
    BassLibrary library;
    library.load(path);
    const std::uint32_t version = library.BASS_GetVersion();
    if (version != BASS_VERSION) {
      // The upper 16 bits are printed before the dot and the lower 16 after it: 0x00020003 reads
      // as 2.3.
      return Failed(subject,
                    path + " is version " + std::to_string(version >> 16) + "." +
                        std::to_string(version & 0xffff) + ", not 2.1",
                    fix);
    }
  } catch (const std::exception& failure) {
    return Failed(subject, path + " does not load: " + failure.what(), fix);
  }
  return Passed(subject, path + " loads, version 2.1");
}

}  // namespace vardenkol::check
