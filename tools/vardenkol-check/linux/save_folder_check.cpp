/*
 * Finds the folder that a save of settings.dat lands in and turns its state into a pass or a fix.
 * FindSaveFolder collects the facts; SaveFolderCheck decides from them without looking at the
 * folder again. Its tests depend on their order, since group and mode hold real values only once
 * the folder is known to exist.
 */
#include "save_folder_check.h"

#include <sys/stat.h>
#include <unistd.h>

#include "link/linux/port_refusal.h"
#include "link_chain.h"
#include "shell_words.h"

namespace vardenkol::check {

namespace fs = std::filesystem;

SaveFolder FindSaveFolder(const std::string& programDirectory) {
  SaveFolder found;
  found.folder = LinkEnd(fs::path(programDirectory) / "settings.dat").parent_path().string();
  found.user = UserName(getuid());
  struct stat folder {};
  if (::stat(found.folder.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
    found.exists = true;
    found.group = folder.st_gid;
    found.mode = folder.st_mode;
  }
  // Creating an entry in a folder takes write and search rights together. access() goes by the
  // real user id, the same one that `user` is named from.
  found.writable = ::access(found.folder.c_str(), W_OK | X_OK) == 0;
  found.inGroup = InGroupDatabase(found.user, found.group);
  return found;
}

Check SaveFolderCheck(const SaveFolder& found) {
  const std::string subject = "saving settings";
  if (found.writable) {
    return Passed(subject, found.folder + " is writable: \"Instellingen opslaan\" saves there");
  }
  if (!found.exists) {
    return Failed(subject, found.folder + ", where settings.dat leads, is no folder",
                  "install the program again");
  }
  const std::string refused =
      found.folder + " is not writable by " + found.user + ": the save would be refused";
  // Membership helps only where the mode lets the group write, and root's group is not handed out:
  // mode 0775 with group 990 leads to usermod, mode 0755 or group 0 to chown.
  if (found.group != 0 && (found.mode & S_IWGRP) != 0) {
    const std::string group = GroupName(found.group);
    if (found.inGroup) {
      return Failed(subject,
                    refused + " (" + found.user + " joined group " + group + " since logging in)",
                    "log out and log in again (or restart the PC)");
    }
    return Failed(subject, refused,
                  "put " + found.user + " in group " + group + ", then log in again",
                  {AsRoot("usermod -aG " + group + " " + found.user)});
  }
  return Failed(subject, refused, "give the folder to " + found.user,
                {AsRoot("chown " + found.user + ": " + ShellWord(found.folder))});
}

}  // namespace vardenkol::check
