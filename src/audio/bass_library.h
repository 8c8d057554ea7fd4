#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "audio/shared_library.h"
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

 private:
  // The library's exports, as declared in its own header.
  struct Calls {
    std::uint32_t (*getVersion)();
    int (*init)(int device, std::uint32_t freq, std::uint32_t flags, void* win, const void* clsid);
    int (*free)();
    int (*errorGetCode)();
    std::uint32_t (*streamCreateFile)(int mem, const void* file, std::uint64_t offset,
                                      std::uint64_t length, std::uint32_t flags);
    int (*streamFree)(std::uint32_t handle);
    int (*channelPlay)(std::uint32_t handle, int restart);
    std::uint32_t (*channelIsActive)(std::uint32_t handle);
  };
  struct Loaded {
    SharedLibrary library;
    Calls calls;
  };

  const Calls& calls() const;

  std::optional<Loaded> loaded_;
};

}  // namespace vardenkol
