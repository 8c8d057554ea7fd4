/* bass.dll: the audio library of Vardenkol Audio Control.
 *
 * Plays mono-mixed WAV files, each on one speaker of a 7.1 (or stereo) output device.
 * Every call may come from any thread; each thread has its own last error code.
 * A stream handle is a nonzero 32-bit number that is never handed out twice while the
 * library is loaded.
 *
 * Threads, and what each may touch:
 * - The caller's threads run the functions below, one library lock held around look-ups and list
 *   swaps only: a file is opened and its head decoded outside it, and no call waits for the device.
 *   Never made real-time.
 * - bass-device, one per BASS_Init, owned by the initialised device: opens the output device (again
 *   about once a second after a loss; on Windows inside COM's multithreaded apartment), starts its
 *   output thread and lets it go; an output that asks for no frames for 2 s while a stream plays
 *   counts as lost. It reaches the mixer and its streams through a gate that BASS_Free closes
 *   first; when an open hangs in the server, BASS_Free leaves it behind with only what it shares
 *   with that gate.
 * - bass-output, one per open output device, real-time where granted: mixes every period and hands
 *   it on. On ALSA it is started by bass-device and owns the device and its pacing; on PulseAudio
 *   it is started by bass-device too and runs the connection's event loop: it answers each of the
 *   server's requests for frames, takes the server's end for a lost device, and follows the
 *   server's sinks, keeping the stream on one with the 7.1 speakers wherever one is there; after
 *   half a second with nothing to play it corks the stream and sleeps until a start
 *   (BASS_ChannelPlay, on the caller's thread) wakes it. On PipeWire it is the server
 *   connection's own data thread, which the stream calls each graph cycle and the library names
 *   and schedules at its first. On WASAPI it is started by bass-device, runs in COM's
 *   multithreaded apartment, registered with MMCSS ("Pro Audio") where granted, owns the stream
 *   and its pacing, and waits on the stream's event, which a stop and a change of the endpoints
 *   set too. It reaches the mixer through a gate of its own, passed without a lock, that is
 *   closed before the output is let go; one held up inside the server's plugin then runs on
 *   alone, touching only the device it closes and the gate it finds closed.
 * - bass-pipewire, one per open PipeWire output: runs the connection's events (the stream's state,
 *   the server's end, the sinks and links its registry shows), keeps the stream on a sink with the
 *   7.1 speakers wherever one is there, tells the mixer of a lost device and of the sink it plays
 *   on, and touches nothing else.
 * - On Windows, the system's notification thread of the MMDevice API calls the WASAPI output's
 *   watch when the endpoints change (the default one, one added or become active): it sets a flag
 *   and the stream's event and touches nothing else; bass-output then looks which endpoint it
 *   should play on and, when that is another one, ends the output as lost for bass-device to open
 *   it.
 * - bass-read-ahead, one per BASS_Init, joined by BASS_Free: reads the rest of long files into
 *   their streams' rings when the mixer asks, and touches nothing else.
 * - On Linux, the sound server's ALSA plugin starts threads of its own when the device is opened;
 *   they take the real-time scheduling that bass-device holds for the moment of the open, belong to
 *   the plugin, end when the device is closed, and touch nothing of the library.
 * An output thread left behind keeps the library's code mapped under it: on Linux bass.dll is
 * linked never to unload (-z nodelete); on Windows the first output left behind pins bass.dll in
 * the process (GET_MODULE_HANDLE_EX_FLAG_PIN), so that the program's FreeLibrary cannot pull the
 * code from under it. */
#ifndef VARDENKOL_BASS_H
#define VARDENKOL_BASS_H

#include <stdint.h>

/* Exported by bass.dll; the program finds the functions at run time, so imports none. */
#if defined(_WIN32) && defined(BASS_BUILDING_LIBRARY)
#define BASS_API __declspec(dllexport)
#elif defined(_WIN32)
#define BASS_API
#else
#define BASS_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Values of BASS_ErrorGetCode. */
#define BASS_NO_ERROR 0
#define BASS_ERR_OUT_OF_MEMORY 1        /* out of memory */
#define BASS_ERR_CANNOT_OPEN_FILE 2     /* the file cannot be opened */
#define BASS_ERR_NO_OUTPUT 3            /* no usable audio output */
#define BASS_ERR_INVALID_HANDLE 5       /* not a live stream handle */
#define BASS_ERR_DEVICE_FORMAT 6        /* the device refuses the sample format, rate or channels */
#define BASS_ERR_NOT_INITIALISED 8      /* BASS_Init has not succeeded */
#define BASS_ERR_ALREADY_INITIALISED 14 /* BASS_Init has succeeded already */
#define BASS_ERR_ILLEGAL_PARAMETER 20
#define BASS_ERR_NO_SUCH_DEVICE 23   /* no device of that number */
#define BASS_ERR_UNSUPPORTED_FILE 41 /* not a WAV file with audio in it */
#define BASS_ERR_NO_SUCH_SPEAKER 42  /* the device has no such speaker */
#define BASS_ERR_UNKNOWN (-1)        /* a fault inside the library */

/* The SCHED_FIFO priority the library's output threads ask for (or the most RLIMIT_RTPRIO
 * allows, when lower): above the desktop's normal threads, below the sound servers' own. */
#define BASS_REAL_TIME_PRIORITY 10

/* BASS_Init flag: open the device with eight channels (7.1) instead of two. */
#define BASS_INIT_SEVEN_ONE 0x800

/* Stream flags naming the one speaker a stream plays on: a pair and a member. */
#define BASS_PAIR_FRONT 0x1000000      /* front left/right */
#define BASS_PAIR_REAR 0x2000000       /* rear left/right */
#define BASS_PAIR_CENTRE_LFE 0x3000000 /* centre/LFE */
#define BASS_PAIR_SIDE 0x4000000       /* side left/right */
#define BASS_MEMBER_LEFT 0x10000000    /* left member, or centre */
#define BASS_MEMBER_RIGHT 0x20000000   /* right member, or LFE */

/* BASS_StreamCreateFile flag, Windows only: `file` is a UTF-16 path (const wchar_t*). */
#define BASS_UNICODE 0x80000000u

/* The version BASS_GetVersion returns: 2.1. */
#define BASS_VERSION 0x00010002

/* The one device BASS_Init takes: the system's default output. */
#define BASS_DEVICE_DEFAULT 1

/* Returns BASS_VERSION. Sets no error code. */
BASS_API uint32_t BASS_GetVersion(void);

/* Opens output device `device` (1: the system's default device) at `freq` Hz, with eight
 * channels when `flags` holds BASS_INIT_SEVEN_ONE and two otherwise, and starts mixing.
 * Should the device go away later (a sound server restarted, a card unplugged, or a stream
 * that the server stops asking for frames for 2 s while something plays), what was
 * playing ends, and the library opens the device again by itself about once a second; every
 * handle stays valid and plays on the speakers of the device as it is then.
 * The device is opened, written and closed on the library's own threads, never on the caller's,
 * and only those threads ask for real-time scheduling (where the system grants it), so that a
 * sound server's thread started by the open gets it too; the caller's scheduling is left as it
 * is. The call waits for the open, at most 10 seconds.
 * Every sample sent to the device is finite and within [-1, 1]: a stream's non-finite samples
 * play as silence, and a louder sample or mix is limited to full scale.
 * `win` and `clsid` are not used.
 * Returns 1 on success, 0 on failure with BASS_ERR_ALREADY_INITIALISED, BASS_ERR_NO_SUCH_DEVICE,
 * BASS_ERR_ILLEGAL_PARAMETER (flags or rate), BASS_ERR_NO_OUTPUT (no usable device, or none
 * that answered in time), BASS_ERR_DEVICE_FORMAT or BASS_ERR_OUT_OF_MEMORY. */
BASS_API int BASS_Init(int device, uint32_t freq, uint32_t flags, void* win, const void* clsid);

/* Stops and frees every stream, then closes the device. Returns within a second whatever the
 * sound server does (stopped, gone, slow): a thread of the library that is then still held up
 * inside the server's ALSA plugin is left to close the device when the plugin returns, touching
 * only what it owns and calling nothing of the program or of what this call freed. No other
 * thread of the library runs after the call. The library is never unloaded from the process
 * (it is linked with -z nodelete), so that such a thread keeps its code after a dlclose.
 * Returns 1 on success, 0 with BASS_ERR_NOT_INITIALISED when not initialised. */
BASS_API int BASS_Free(void);

/* Returns the error code of the most recent library call on this thread (BASS_NO_ERROR when it
 * succeeded). */
BASS_API int BASS_ErrorGetCode(void);

/* Creates an idle stream of the WAV file at the path `file` (8-bit text, the system's
 * encoding; on Windows UTF-16 when `flags` holds BASS_UNICODE), mixed down to mono and played
 * at the device rate on the one speaker that `flags` names. `mem`, `offset` and `length` must
 * be 0 (the whole file).
 * Returns the stream handle, or 0 with BASS_ERR_NOT_INITIALISED, BASS_ERR_ILLEGAL_PARAMETER (other
 * flags or arguments), BASS_ERR_NO_SUCH_SPEAKER (the device lacks that speaker),
 * BASS_ERR_CANNOT_OPEN_FILE (missing or unreadable file, a directory), BASS_ERR_UNSUPPORTED_FILE
 * (not a WAV file, damaged, or without audio frames) or BASS_ERR_OUT_OF_MEMORY. */
BASS_API uint32_t BASS_StreamCreateFile(int mem, const void* file, uint64_t offset, uint64_t length,
                                        uint32_t flags);

/* Stops the stream at once and frees it; freeing 0 does nothing and succeeds.
 * Returns 1 on success, 0 with BASS_ERR_INVALID_HANDLE for any other handle that is not live. */
BASS_API int BASS_StreamFree(uint32_t handle);

/* Starts the stream from its beginning when it is idle or has ended; a playing stream goes
 * on without restarting (`restart` must be 0).
 * Returns 1 on success, 0 with BASS_ERR_INVALID_HANDLE (0 or not live), BASS_ERR_ILLEGAL_PARAMETER
 * (restart not 0), BASS_ERR_NO_OUTPUT (the device is away) or BASS_ERR_NO_SUCH_SPEAKER (the
 * device came back without the stream's speaker). */
BASS_API int BASS_ChannelPlay(uint32_t handle, int restart);

/* Returns 1 while the stream plays and 0 once its last sample has been mixed, when it
 * never started, or once the device went away while it played; 0 with BASS_ERR_INVALID_HANDLE for 0
 * or a handle that is not live. Never blocks for long. */
BASS_API uint32_t BASS_ChannelIsActive(uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif
