/*
 * Checks what the program directory leads to: the audio library, the serial port behind com1 and
 * the sounds named in settings.dat. Each check goes from the coarse question to the fine one (is
 * it there, does it open, is it usable) and returns at the first failure, so the message names the
 * earliest cause. SoundChecks differs in that one bad sound does not stop the others: it gives a
 * result for each channel. The library and the sounds are really opened, since a file that exists
 * may still not load.
 */
#include "program_directory_checks.h"

#include <grp.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "audio/bass_library.h"
#include "config/settings_file.h"
#include "link/port_refusal.h"

namespace vardenkol::check {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kBassVersion = 0x00010002;

std::string InDirectory(const std::string& directory, const std::string& name) {
  return (fs::path(directory) / name).string();
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  // The entry lies in storage that getgrgid reuses, so the name is copied into the returned
  // string. A group without a name in the database shows as, for example, "gid 990".
  return entry != nullptr ? entry->gr_name : "gid " + std::to_string(gid);
}

// A lock on `device` that a live process of another user holds.
std::optional<std::string> ForeignLock(const fs::path& device) {
  const auto lock = PortLockHolder(device.string());
  // A lock of this same user is no obstacle here: it may be the program itself, running while the
  // check is made.
  if (!lock || lock->owner == getuid()) return std::nullopt;
  return lock->path + " of " + UserName(lock->owner) + " (process " + std::to_string(lock->pid) +
         ")";
}

}  // namespace

Check LibraryCheck(const std::string& programDirectory) {
  const std::string path = InDirectory(programDirectory, "bass.dll");
  const std::string subject = "audio library";
  const std::string fix = "install the program again: cmake --install BUILD";
  // Tested before loading so that a missing file gets its own message instead of a loader error.
  if (!fs::exists(path)) return Failed(subject, path + " is missing", fix);
  try {
    // The library object lives inside the try block, so it is destroyed before the result is
    // returned, on the failing paths too.
    BassLibrary library;
    library.load(path);
    const std::uint32_t version = library.BASS_GetVersion();
    if (version != kBassVersion) {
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

Check PortCheck(const std::string& programDirectory) {
  const fs::path link = InDirectory(programDirectory, "com1");
  const std::string subject = "port com1";
  std::error_code error;
  // symlink_status does not follow the link. Nothing at com1 is reported here, while a link to an
  // unplugged adapter passes on to canonical below and fails there with its target named.
  const fs::file_status status = fs::symlink_status(link, error);
  if (!fs::exists(status)) {
    return Failed(subject, link.string() + " is missing: the program would try /dev/ttyS0",
                  "link it to the interface's adapter: ln -s /dev/ttyUSB0 '" + link.string() + "'");
  }
  const fs::path device = fs::canonical(link, error);
  if (error) {
    return Failed(subject,
                  link.string() + " points to " + fs::read_symlink(link, error).string() +
                      ", which does not exist",
                  "plug the adapter in, or link com1 to where it is: ln -sfn /dev/ttyUSB0 '" +
                      link.string() + "'");
  }
  struct stat node {};
  stat(device.c_str(), &node);
  // access() tests the real user id, which is also the one named in the message. The lock is
  // looked at after this, once the device is known to be open to the user.
  if (access(device.c_str(), R_OK | W_OK) != 0) {
    return Failed(subject,
                  device.string() + " is not open to " + UserName(getuid()) + " (group " +
                      GroupName(node.st_gid) + ")",
                  "sudo usermod -aG " + GroupName(node.st_gid) + " " + UserName(getuid()) +
                      ", then log in again");
  }
  if (const auto lock = ForeignLock(device)) {
    return Failed(subject, device.string() + " is locked by " + *lock,
                  "stop the other user's program on this port");
  }
  return Passed(subject, link.string() + " -> " + device.string() + ", open to " +
                             UserName(getuid()) + ", not locked by another user");
}

std::vector<Check> SoundChecks(const std::string& programDirectory) {
  const std::string settingsPath = InDirectory(programDirectory, "settings.dat");
  std::optional<std::vector<std::string>> fields;
  try {
    // Two failures are kept apart: an exception means the file could not be read, an empty
    // optional that there is none.
    fields = SettingsFile(settingsPath).readFields();
  } catch (const std::exception& failure) {
    return {Failed("settings", settingsPath + " cannot be read: " + failure.what(),
                   "choose the sounds again in the program and press Opslaan")};
  }
  if (!fields) {
    return {Failed("settings", settingsPath + " is missing: no sounds are chosen",
                   "choose a sound for each channel in the program and press Opslaan")};
  }
  std::vector<Check> checks;
  // Fields past the eighth are ignored, and a shorter file gives fewer checks. Channels count from
  // 0 here and from 1 for the user: index 0 is "Kanaal 1".
  for (std::size_t channel = 0; channel < fields->size() && channel < 8; ++channel) {
    const std::string& path = (*fields)[channel];
    const std::string subject = "Kanaal " + std::to_string(channel + 1);
    // A single space stands for no choice just as an empty field does, and a channel without a
    // sound passes.
    if (path.empty() || path == " ") {
      checks.push_back(Passed(subject, "no sound chosen"));
      continue;
    }
    const std::string fix = "choose another sound for " + subject + " and press Opslaan";
    if (!fs::is_regular_file(path)) {
      checks.push_back(Failed(subject, path + " is missing", fix));
      continue;
    }
    // libsndfile wants the format field zero when opening for reading, hence the braces.
    SF_INFO info{};
    SNDFILE* sound = sf_open(path.c_str(), SFM_READ, &info);
    if (sound == nullptr) {
      // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed open, so
      // no other sf_open may come in between.
      checks.push_back(Failed(subject, path + " is not a sound: " + sf_strerror(nullptr), fix));
      continue;
    }
    // Channels and sample rate were put into `info` by the open; the handle is not needed for the
    // message, and closing it here keeps none open across channels.
    sf_close(sound);
    checks.push_back(Passed(subject, path + ", " + std::to_string(info.channels) +
                                         " channel(s) at " + std::to_string(info.samplerate) +
                                         " Hz"));
  }
  return checks;
}

}  // namespace vardenkol::check
