#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/shared_library.h"
#include "bass.h"
#include "bass_report.h"
#include "core/audio_library.h"

namespace vardenkol {

// bass.dll reached through the C functions it exports.
class BassLibrary : public AudioLibrary {
 public:
  // All or nothing: a library that lacks one of the calls is unloaded again.
  void load(const std::string& path) override;

  std::uint32_t BASS_GetVersion() override;
  bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void* window) override;
  bool BASS_Free() override;
  int BASS_ErrorGetCode() override;
  std::uint32_t BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) override;
  bool BASS_StreamFree(std::uint32_t handle) override;
  bool BASS_ChannelPlay(std::uint32_t handle, bool restart) override;
  std::uint32_t BASS_ChannelIsActive(std::uint32_t handle) override;
  std::optional<OutputReport> outputReport() override;
  std::future<std::optional<SinkLayout>> askSinkLayout() override;
  std::string whyFileRefused(const std::string& path) override;

 private:
  // The library's exports, typed by its own header, so that a change there stops the build.
  struct Calls {
    decltype(&::BASS_GetVersion) getVersion;
    decltype(&::BASS_Init) init;
    decltype(&::BASS_Free) free;
    decltype(&::BASS_ErrorGetCode) errorGetCode;
    decltype(&::BASS_StreamCreateFile) streamCreateFile;
    decltype(&::BASS_StreamFree) streamFree;
    decltype(&::BASS_ChannelPlay) channelPlay;
    decltype(&::BASS_ChannelIsActive) channelIsActive;
    decltype(&::BASS_OutputReport) outputReport;  // null where the library has none
  };
  struct Loaded {
    SharedLibrary library;
    Calls calls;
  };

  const Calls& calls() const;

  std::optional<Loaded> loaded_;
};

}  // namespace vardenkol
