/* A stand-in for bass.dll: records each call and answers with values the tests can tell apart.
   STAND_IN_VERSION is its version; STAND_IN_WITHOUT_IS_ACTIVE leaves out one export. */
#include <string.h>

#include "stand_in_record.h"

#ifdef _WIN32
#define EXPORT __declspec(dllexport)
#else
#define EXPORT __attribute__((visibility("default")))
#endif

static struct StandInRecord record;

static void enter(const char* call) {
  memset(&record, 0, sizeof record);
  record.call = call;
}

EXPORT struct StandInRecord* StandIn_Record(void) {
  return &record;
}

EXPORT uint32_t BASS_GetVersion(void) {
  enter("BASS_GetVersion");
  return STAND_IN_VERSION;
}

/* Succeeds (with a result other than 1) unless asked for device 0. */
EXPORT int BASS_Init(int device, uint32_t freq, uint32_t flags, void* win, const void* clsid) {
  enter("BASS_Init");
  record.device = device;
  record.frequency = freq;
  record.flags = flags;
  record.window = win;
  record.clsid = clsid;
  return device * 2;
}

EXPORT int BASS_Free(void) {
  enter("BASS_Free");
  return 3;
}

EXPORT int BASS_ErrorGetCode(void) {
  enter("BASS_ErrorGetCode");
  return -1;
}

EXPORT uint32_t BASS_StreamCreateFile(int mem, const void* file, uint64_t offset, uint64_t length,
                                      uint32_t flags) {
  enter("BASS_StreamCreateFile");
  record.mem = mem;
  if (flags & 0x80000000u) { /* BASS_UNICODE: a UTF-16 path */
    wcsncpy(record.wide_file, (const wchar_t*)file, sizeof record.wide_file / sizeof(wchar_t) - 1);
  } else {
    strncpy(record.file, (const char*)file, sizeof record.file - 1);
  }
  record.offset = offset;
  record.length = length;
  record.flags = flags;
  return 0x80000001u;
}

EXPORT int BASS_StreamFree(uint32_t handle) {
  enter("BASS_StreamFree");
  record.handle = handle;
  return (int)handle * 2;
}

EXPORT int BASS_ChannelPlay(uint32_t handle, int restart) {
  enter("BASS_ChannelPlay");
  record.handle = handle;
  record.restart = restart;
  return (int)handle * 2;
}

#ifndef STAND_IN_WITHOUT_IS_ACTIVE
EXPORT uint32_t BASS_ChannelIsActive(uint32_t handle) {
  enter("BASS_ChannelIsActive");
  record.handle = handle;
  return handle + 1;
}
#endif
