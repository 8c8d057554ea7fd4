/* What a stand-in bass.dll was last called with, read by the tests through StandIn_Record. */
#ifndef VARDENKOL_STAND_IN_RECORD_H
#define VARDENKOL_STAND_IN_RECORD_H

#include <stdint.h>

struct StandInRecord {
  const char* call;
  int device;
  uint32_t frequency;
  uint32_t flags;
  void* window;
  const void* clsid;
  int mem;
  char file[256];
  uint64_t offset;
  uint64_t length;
  uint32_t handle;
  int restart;
};

#endif
