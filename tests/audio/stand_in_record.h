/* What a stand-in bass.dll was last called with, read by the tests through StandIn_Record. */
#ifndef VARDENKOL_STAND_IN_RECORD_H
#define VARDENKOL_STAND_IN_RECORD_H

#include <stdint.h>
#include <wchar.h>

struct StandInRecord {
  const char* call;
  int device;
  uint32_t frequency;
  uint32_t flags;
  void* window;
  const void* clsid;
  int mem;
  char file[256];
  wchar_t wide_file[256]; /* Windows: the path given with BASS_UNICODE */
  uint64_t offset;
  uint64_t length;
  uint32_t handle;
  int restart;
};

#endif
