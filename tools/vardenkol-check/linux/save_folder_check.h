#pragma once

#include <sys/types.h>

#include <string>

#include "check.h"

namespace vardenkol::check {

// The folder that "Instellingen opslaan" writes settings.dat into (where the links from the
// program directory lead, under /var/lib for the package), and what lets this user write it.
struct SaveFolder {
  std::string folder;
  bool exists = false;
  std::string user;
  gid_t group = 0;
  mode_t mode = 0;
  bool writable = false;  // by this session
  bool inGroup = false;   // by the group database, whether or not this session has it
};
SaveFolder FindSaveFolder(const std::string& programDirectory);
// Writable; else the folder's group to join (or the next login), or the folder to hand over.
Check SaveFolderCheck(const SaveFolder& found);

}  // namespace vardenkol::check
