/* An addition of this library to the BASS calls: how its output stands now, for the
 * program's journal. The program binds it only where it is exported. */
#ifndef VARDENKOL_BASS_REPORT_H
#define VARDENKOL_BASS_REPORT_H

#include <stdint.h>

#include "bass.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t channels;    /* of the output frame */
  char channel_map[64]; /* the speaker of each slot on the device as last opened,
                           "FL,FR,RL,RR,FC,LFE,SL,SR"; "-" for a slot of none */
  int device_open;      /* 0 while the device is gone and looked for again */
  int real_time;        /* 1 when the output thread runs with real-time scheduling */
  uint64_t underruns;   /* of the device since BASS_Init, one per starvation */
  char output[16];      /* what the device as last opened plays through: "PipeWire" or
                           "PulseAudio" (a stream of the server's own), or "ALSA" (its
                           default device) */
  /* Times since BASS_Init that the device asked for no frames for a second or more (a frozen
   * server, a stream that nobody drives), and how long the latest lasted. */
  uint64_t stalls;
  uint32_t last_stall_ms;
  /* Of them, devices given up for asking nothing for 2 s while a stream played, each opened
   * again as a lost one. */
  uint64_t silent_reopens;
  /* 1 when the output follows the sound server's sinks (PipeWire's and PulseAudio's own
   * streams, WASAPI's endpoints), keeping to
   * one with the 7.1 speakers where there is one; then the sink it plays on ("" while on
   * none). */
  int follows_sinks;
  char sink[64];
  int sink_seven_one; /* 1 when that sink has the eight speakers of 7.1 */
  int sink_default;   /* 1 when it is the server's default sink */
  /* The device's own period in frames where the output knows it (WASAPI), else 0; and 1 when
   * it is the smallest the shared-mode engine offers, asked for as such. */
  uint32_t device_period_frames;
  int smallest_period;
  /* Devices lost since BASS_Init (gone, or given up for asking nothing), each once, read at
   * the same moment as device_open: a loss and its return between two reports still count. */
  uint64_t devices_lost;
} BASS_OUTPUT_REPORT;

/* Fills `report`; 0 (with the error code) when the library is not initialised. */
BASS_API int BASS_OutputReport(BASS_OUTPUT_REPORT* report);

#ifdef __cplusplus
}
#endif

#endif
