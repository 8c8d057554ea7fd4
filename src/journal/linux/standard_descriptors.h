#pragma once

namespace vardenkol {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no pipe, socket
// or file the program opens later lands there and gets what others write to standard error,
// or read as standard input; and ignores SIGPIPE, so that a standard error (or any pipe or
// socket) whose reader has gone costs the lines written to it, never the process: an autostart
// line piped into logger or tee ends with its reader. The first thing the program does.
void OpenStandardDescriptors();

// Standard error, taken over: descriptor 2 is now the writing end of a pipe, so that what
// anything in the process writes there (ALSA, Qt, a plugin) can be read from `lines` and
// never waits for the real standard error, which stays open as `realErrors`.
struct CapturedStandardError {
  int realErrors = -1;  // -1 when out of descriptors
  int lines = -1;       // -1 when no pipe could be made: descriptor 2 is then as it was
};
CapturedStandardError CaptureStandardError();

}  // namespace vardenkol
