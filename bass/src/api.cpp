// The exported C functions: argument checks, handles and error codes around the engine.

#include <memory>
#include <mutex>

#include "bass.h"
#include "bass/engine.h"
#include "bass/guarded.h"
#include "bass/last_error.h"
#include "bass/output_report.h"
#include "bass/read_ahead_wait.h"
#include "bass/setup.h"
#include "bass/speaker.h"
#include "bass/underruns.h"

namespace bass {

namespace {

// Both bounds are themselves accepted: 8000 and 192000 Hz pass, 7999 and 192001 are refused.
constexpr std::uint32_t lowest_rate = 8000;
constexpr std::uint32_t highest_rate = 192000;

// Everything the C functions share. The mutex is held only for map look-ups and list swaps,
// never while a file is decoded or a device is opened or closed.
struct Library {
  std::mutex mutex;
  Setup setup;  // for the next BASS_Init
  // Null while not initialised; the calls below test this pointer for that, so there is no
  // separate flag to keep in step.
  std::unique_ptr<Engine> engine;
  std::size_t stream_head_frames = 0;  // of the initialised device's streams
  std::uint64_t engine_serial = 0;     // tells a re-initialised device from the one before
  // Kept here rather than in the engine, so that a handle from before a BASS_Free never names a
  // stream made after the next BASS_Init.
  std::uint32_t last_handle = 0;
};

// Built on the first call, which the language makes safe when several threads arrive at once.
Library& library() {
  static Library instance;
  return instance;
}

// The 0 serves both as the failure result and as the null stream handle.
int fail(int code) {
  set_last_error(code);
  return 0;
}

}  // namespace

void use_setup(Setup setup) {
  std::lock_guard lock(library().mutex);
  library().setup = std::move(setup);
}

std::uint64_t underruns() {
  std::lock_guard lock(library().mutex);
  return library().engine ? library().engine->underruns() : 0;
}

// Under the lock, so that the engine stays while its disk thread is waited for; that thread
// takes no lock of the library's.
void wait_for_read_ahead() {
  look_at_engine([](const Engine& engine) { engine.wait_for_read_ahead(); });
}

// `look` runs with the mutex held, so it must not call anything that takes it again, such as
// underruns() or a BASS function that locks. Without an engine it is not called at all.
bool look_at_engine(const std::function<void(const Engine&)>& look) {
  std::lock_guard lock(library().mutex);
  if (!library().engine) return false;
  look(*library().engine);
  return true;
}

}  // namespace bass

using bass::fail;
using bass::guarded;
using bass::library;
using bass::set_last_error;

extern "C" {

uint32_t BASS_GetVersion(void) {
  return BASS_VERSION;
}

int BASS_Init(int device, uint32_t freq, uint32_t flags, void* /*win*/, const void* /*clsid*/) {
  return guarded([&] {
    if (device != BASS_DEVICE_DEFAULT) return fail(BASS_ERR_NO_SUCH_DEVICE);
    // Any bit besides the 7.1 one is refused: 0x800 leaves 0 and passes, 0x801 leaves 1 and fails.
    if ((flags & ~BASS_INIT_SEVEN_ONE) != 0 || freq < bass::lowest_rate ||
        freq > bass::highest_rate) {
      return fail(BASS_ERR_ILLEGAL_PARAMETER);
    }
    const int channels = (flags & BASS_INIT_SEVEN_ONE) != 0 ? 8 : 2;
    bass::Setup setup;
    {
      std::lock_guard lock(library().mutex);
      if (library().engine) return fail(BASS_ERR_ALREADY_INITIALISED);
      // A copy, so that moving the opener out of it below leaves the library's setup whole for a
      // later BASS_Init.
      setup = library().setup;
    }
    int error = BASS_NO_ERROR;
    auto engine = bass::Engine::open(std::move(setup.opener), freq, channels, error);
    if (!engine) return fail(error);
    std::lock_guard lock(library().mutex);
    // Another thread may have initialised while this one was opening. The engine opened here is
    // then dropped, after the lock is released, since the lock was declared later.
    if (library().engine) return fail(BASS_ERR_ALREADY_INITIALISED);
    library().engine = std::move(engine);
    // Multiplied before dividing, to keep the fraction of a rate: 250 at 44100 Hz gives 11025
    // frames, where dividing first would give 11000.
    library().stream_head_frames =
        static_cast<std::size_t>(setup.stream_head.count()) * freq / 1000;
    ++library().engine_serial;
    set_last_error(BASS_NO_ERROR);
    return 1;
  });
}

int BASS_Free(void) {
  return guarded([] {
    std::unique_ptr<bass::Engine> engine;
    {
      std::lock_guard lock(library().mutex);
      // Taken out under the lock and destroyed after it, so that other threads find the library
      // uninitialised at once instead of waiting for the device to close.
      engine = std::move(library().engine);
    }
    if (!engine) return fail(BASS_ERR_NOT_INITIALISED);
    engine.reset();
    set_last_error(BASS_NO_ERROR);
    return 1;
  });
}

int BASS_ErrorGetCode(void) {
  return bass::last_error();
}

uint32_t BASS_StreamCreateFile(int mem, const void* file, uint64_t offset, uint64_t length,
                               uint32_t flags) {
  // The return type is spelled out because fail gives an int and the handle is unsigned, which
  // deduction would reject.
  return guarded([&]() -> uint32_t {
    std::uint32_t speaker_flags = flags;
    const bass::SoundPath path = bass::sound_path_of(file, speaker_flags);
    const auto speaker = bass::speaker_of_flags(speaker_flags);
    std::uint32_t rate = 0;
    std::size_t head_frames = 0;
    std::uint64_t serial = 0;
    {
      std::lock_guard lock(library().mutex);
      if (!library().engine) return fail(BASS_ERR_NOT_INITIALISED);
      if (mem != 0 || file == nullptr || offset != 0 || length != 0 || !speaker) {
        return fail(BASS_ERR_ILLEGAL_PARAMETER);
      }
      if (!library().engine->slot_of(*speaker)) return fail(BASS_ERR_NO_SUCH_SPEAKER);
      rate = library().engine->rate();
      head_frames = library().stream_head_frames;
      serial = library().engine_serial;
    }
    // Opened and decoded outside the lock, so that no other call waits for the disk.
    int error = BASS_NO_ERROR;
    std::shared_ptr<bass::Stream> stream = bass::Stream::open(path, rate, head_frames, error);
    if (!stream) return fail(error);
    std::lock_guard lock(library().mutex);
    // The stream was decoded for the rate and head length read earlier. If the device was freed
    // and initialised again meanwhile, the serial went from, say, 1 to 2, and the stream is
    // refused rather than added to an engine it was not made for.
    if (!library().engine || library().engine_serial != serial) {
      return fail(BASS_ERR_NOT_INITIALISED);
    }
    // Counted up only after the file has opened, so a failed call uses no number; the first handle
    // is 1, which leaves 0 free to mean none.
    const std::uint32_t handle = ++library().last_handle;
    library().engine->add(handle, std::move(stream), *speaker);
    set_last_error(BASS_NO_ERROR);
    return handle;
  });
}

int BASS_StreamFree(uint32_t handle) {
  return guarded([&] {
    std::lock_guard lock(library().mutex);
    // Handle 0 skips the look-up and succeeds even without an engine.
    if (handle != 0 && (!library().engine || !library().engine->remove(handle))) {
      return fail(BASS_ERR_INVALID_HANDLE);
    }
    set_last_error(BASS_NO_ERROR);
    return 1;
  });
}

int BASS_ChannelPlay(uint32_t handle, int restart) {
  return guarded([&] {
    std::lock_guard lock(library().mutex);
    // The handle is checked before `restart`, so a dead handle is reported first when both are
    // wrong.
    if (!library().engine || library().engine->find(handle) == nullptr) {
      return fail(BASS_ERR_INVALID_HANDLE);
    }
    if (restart != 0) return fail(BASS_ERR_ILLEGAL_PARAMETER);
    const int result = library().engine->play(handle);
    if (result != BASS_NO_ERROR) return fail(result);
    set_last_error(BASS_NO_ERROR);
    return 1;
  });
}

uint32_t BASS_ChannelIsActive(uint32_t handle) {
  return guarded([&]() -> uint32_t {
    std::lock_guard lock(library().mutex);
    // The plain pointer is good only while the lock is held, as BASS_StreamFree and BASS_Free need
    // the same lock to take the stream away.
    const bass::Stream* stream = library().engine ? library().engine->find(handle) : nullptr;
    if (stream == nullptr) return fail(BASS_ERR_INVALID_HANDLE);
    set_last_error(BASS_NO_ERROR);
    return stream->active() ? 1 : 0;
  });
}

}  // extern "C"
