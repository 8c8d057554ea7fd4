/*
 * Forwards audio calls to functions looked up by name in a library loaded at run time. Until load
 * has succeeded, calls() throws for the forwarding methods, while outputReport and whyFileRefused
 * answer with nothing. The C side's integer results become bool here, nonzero being true.
 */
#include "audio/bass_library.h"

#include "audio/seven_one_fix.h"
#include "audio/sound_file_access.h"
#include "core/failure.h"

namespace vardenkol {

namespace {

template <typename Function>
void Bind(const SharedLibrary& library, const char* name, Function& function) {
  // The cast takes whatever type the pointer has, so the compiler cannot tell when a name in load
  // is paired with the wrong field.
  function = reinterpret_cast<Function>(library.symbol(name));
}

}  // namespace

void BassLibrary::load(const std::string& path) {
  SharedLibrary library(path);
  Calls calls{};
  Bind(library, "BASS_GetVersion", calls.getVersion);
  Bind(library, "BASS_Init", calls.init);
  Bind(library, "BASS_Free", calls.free);
  Bind(library, "BASS_ErrorGetCode", calls.errorGetCode);
  Bind(library, "BASS_StreamCreateFile", calls.streamCreateFile);
  Bind(library, "BASS_StreamFree", calls.streamFree);
  Bind(library, "BASS_ChannelPlay", calls.channelPlay);
  Bind(library, "BASS_ChannelIsActive", calls.channelIsActive);
  // The one export that may be missing. A Failure from a line above leaves load instead, with
  // loaded_ still as it was.
  try {
    Bind(library, "BASS_OutputReport", calls.outputReport);
  } catch (const Failure&) {
    calls.outputReport = nullptr;  // the journal then goes without the output's state
  }
  // The pointers hold only while the library stays loaded, so the two are kept and replaced
  // together.
  loaded_.emplace(Loaded{std::move(library), calls});
}

const BassLibrary::Calls& BassLibrary::calls() const {
  if (!loaded_) throw Failure("De audiobibliotheek is nog niet geladen.");
  return loaded_->calls;
}

std::uint32_t BassLibrary::BASS_GetVersion() {
  return calls().getVersion();
}

bool BassLibrary::BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags,
                            void* window) {
  return calls().init(device, frequency, flags, window, nullptr) != 0;
}

bool BassLibrary::BASS_Free() {
  return calls().free() != 0;
}

int BassLibrary::BASS_ErrorGetCode() {
  return calls().errorGetCode();
}

bool BassLibrary::BASS_StreamFree(std::uint32_t handle) {
  return calls().streamFree(handle) != 0;
}

bool BassLibrary::BASS_ChannelPlay(std::uint32_t handle, bool restart) {
  return calls().channelPlay(handle, restart ? 1 : 0) != 0;
}

std::uint32_t BassLibrary::BASS_ChannelIsActive(std::uint32_t handle) {
  return calls().channelIsActive(handle);
}

std::optional<OutputReport> BassLibrary::outputReport() {
  if (!loaded_ || !loaded_->calls.outputReport) return std::nullopt;
  BASS_OUTPUT_REPORT report{};
  if (loaded_->calls.outputReport(&report) == 0) return std::nullopt;
  // The three texts are passed on as C strings, so each gets an end here; one that filled its
  // array loses its last character.
  report.channel_map[sizeof report.channel_map - 1] = '\0';
  report.output[sizeof report.output - 1] = '\0';
  report.sink[sizeof report.sink - 1] = '\0';
  // The values go by position, so their order must follow OutputReport's. SevenOneFix() is the one
  // that the library's report does not supply.
  return OutputReport{static_cast<int>(report.channels),
                      report.channel_map,
                      report.device_open != 0,
                      report.real_time != 0,
                      report.underruns,
                      report.output,
                      report.stalls,
                      report.last_stall_ms,
                      report.silent_reopens,
                      report.follows_sinks != 0,
                      report.sink,
                      report.sink_seven_one != 0,
                      report.sink_default != 0,
                      report.device_period_frames,
                      report.smallest_period != 0,
                      SevenOneFix(),
                      report.devices_lost};
}

std::string BassLibrary::whyFileRefused(const std::string& path) {
  // The code is that of the latest library call, so this must be asked before another call changes
  // it.
  if (!loaded_ || calls().errorGetCode() != BASS_ERR_CANNOT_OPEN_FILE) return {};
  return WhySoundFileUnreadable(path);
}

}  // namespace vardenkol
