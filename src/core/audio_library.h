#pragma once

#include <cstdint>
#include <future>
#include <optional>
#include <string>

namespace vardenkol {

// How the library's output stands, for the journal.
struct OutputReport {
  int channels = 0;
  std::string channelMap;  // the speaker of each slot, "FL,FR,..."
  bool deviceOpen = false;
  bool realTime = false;
  std::uint64_t underruns = 0;
  std::string output;  // what it plays through: "PipeWire", "PulseAudio", "ALSA"
  // Stretches of a second or more without a request for frames, the latest's length, and
  // of them the outputs given up and opened again for one while a channel played.
  std::uint64_t stalls = 0;
  std::uint32_t lastStallMs = 0;
  std::uint64_t silentReopens = 0;
  // Where the output follows the sound server's sinks: the one it plays on (empty while on
  // none), whether that has the 7.1 speakers and is the server's default.
  bool followsSinks = false;
  std::string sink;
  bool sinkSevenOne = false;
  bool sinkDefault = false;
  // The device's own period where the library knows it (0 otherwise), and whether it is the
  // smallest the system's engine offers.
  std::uint32_t devicePeriodFrames = 0;
  bool smallestPeriod = false;
  // The system's own words for giving a sink the 7.1 speakers, where they are short.
  std::string sevenOneFix;
  // Devices lost since the library's start, read with deviceOpen: a loss and its return
  // between two looks still show.
  std::uint64_t devicesLost = 0;
};

// Where the library's output ends up: a sound server's sink, which takes eight channels
// from ALSA's pulse plugin whatever it has and mixes them into its own, or Windows's default
// playback device, whose speaker setting is its shared mix format.
struct SinkLayout {
  std::string kind;  // how the system calls it: "sink", "playback device"
  std::string name;
  int channels = 0;
  std::string positions;  // "front-left,front-right"
  bool sevenOne = false;  // eight channels, each speaker of 7.1 once
  std::string fix;        // the system's own words for giving it 7.1, where they are short
};

// The audio library bass.dll, loaded at run time. The calls mirror the library's own;
// their results are as the library returns them (0 for failure).
class AudioLibrary {
 public:
  virtual ~AudioLibrary() = default;

  // Loads the library at this full path and binds every call; throws Failure when the
  // file is no loadable library or lacks a call. Nothing else may be called before.
  virtual void load(const std::string& path) = 0;

  virtual std::uint32_t BASS_GetVersion() = 0;
  virtual bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags,
                         void* window) = 0;
  virtual bool BASS_Free() = 0;
  virtual int BASS_ErrorGetCode() = 0;
  virtual std::uint32_t BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) = 0;
  virtual bool BASS_StreamFree(std::uint32_t handle) = 0;
  virtual bool BASS_ChannelPlay(std::uint32_t handle, bool restart) = 0;
  virtual std::uint32_t BASS_ChannelIsActive(std::uint32_t handle) = 0;
  // Nothing from a library that does not tell it, or before a successful BASS_Init.
  virtual std::optional<OutputReport> outputReport() { return std::nullopt; }
  // The sink, asked off the caller's thread; nothing where the output reaches no sound
  // server or the server does not answer in time.
  virtual std::future<std::optional<SinkLayout>> askSinkLayout() {
    std::promise<std::optional<SinkLayout>> none;
    none.set_value(std::nullopt);
    return none.get_future();
  }
  // After BASS_StreamCreateFile refused `path`: the system's reason where the file itself
  // could not be opened (missing, a FIFO, permission denied, too many open files...).
  virtual std::string whyFileRefused(const std::string& path) {
    (void)path;
    return {};
  }
};

}  // namespace vardenkol
