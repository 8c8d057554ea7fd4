// Soak run: the controller with the real audio library's engine on a sound card on simulated
// time, a simulated interface sending a random sensor mask in every frame, and sounds chosen
// anew now and then. Reports memory, handles, frames and any channel that played on longer
// than its sound.
//   soak [--hours H] [--speed S] [--seed N]
// H simulated hours (default 1), at most S simulated seconds per real second (default: as
// fast as the machine goes; the device waits for the library's disk thread, so no speed
// starves a stream).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "bass.h"
#include "bass/underruns.h"
#include "core/controller.h"
#include "fakes.h"
#include "process_figures.h"
#include "stepped_output.h"
#include "temporary_directory.h"
#include "wav_files.h"

namespace {

using namespace vardenkol;
using namespace vardenkol::testing;

constexpr std::uint32_t kRate = 48000;
constexpr std::size_t kTickFrames = kRate / 20;  // the fast tick's 50 ms
// A channel counts as overlong past its sound plus one tick of measuring and a period.
constexpr std::size_t kOverlongMargin = kTickFrames + bass_test::SteppedDevice::period_frames;

// The engine linked in, with the time each stream was last started and what it holds.
class EngineAudio : public AudioLibrary {
 public:
  explicit EngineAudio(bass_test::SteppedDevice& device) : device_(device) {}

  void load(const std::string&) override {}
  std::uint32_t BASS_GetVersion() override { return ::BASS_GetVersion(); }
  bool BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void*) override {
    return ::BASS_Init(device, frequency, flags, nullptr, nullptr) != 0;
  }
  bool BASS_Free() override {
    live.clear();
    return ::BASS_Free() != 0;
  }
  int BASS_ErrorGetCode() override { return ::BASS_ErrorGetCode(); }
  std::uint32_t BASS_StreamCreateFile(const std::string& path, std::uint32_t flags) override {
    const std::uint32_t handle = ::BASS_StreamCreateFile(0, path.c_str(), 0, 0, flags);
    if (handle != 0) live[handle] = Stream{path, 0};
    return handle;
  }
  bool BASS_StreamFree(std::uint32_t handle) override {
    live.erase(handle);
    return ::BASS_StreamFree(handle) != 0;
  }
  bool BASS_ChannelPlay(std::uint32_t handle, bool restart) override {
    const bool wasActive = ::BASS_ChannelIsActive(handle) != 0;
    const bool played = ::BASS_ChannelPlay(handle, restart ? 1 : 0) != 0;
    if (played && !wasActive) live[handle].startedAt = device_.frames_mixed();
    return played;
  }
  std::uint32_t BASS_ChannelIsActive(std::uint32_t handle) override {
    return ::BASS_ChannelIsActive(handle);
  }

  struct Stream {
    std::string path;
    std::size_t startedAt;
  };
  std::map<std::uint32_t, Stream> live;

 private:
  bass_test::SteppedDevice& device_;
};

double argument(int argc, char** argv, const char* name, double fallback) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return std::atof(argv[i + 1]);
  }
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const double hours = argument(argc, argv, "--hours", 1);
  const double speed = argument(argc, argv, "--speed", 0);
  std::mt19937 random(static_cast<unsigned>(argument(argc, argv, "--seed", 1)));

  test_support::TemporaryDirectory directory;
  std::ofstream(directory.file("bass.dll")) << "engine linked in";
  // Short sounds held whole and long ones streamed from disk, at several rates.
  std::map<std::string, std::size_t> lengthOf;  // in device frames
  std::vector<std::string> sounds;
  const double seconds[] = {0.15, 0.4, 0.8, 1.3, 2.5, 3.2, 0.05, 4.0, 0.6, 2.1};
  const int rates[] = {8000, 22050, 44100, 48000};
  for (std::size_t i = 0; i < std::size(seconds); ++i) {
    const int rate = rates[i % std::size(rates)];
    const auto frames = static_cast<std::size_t>(seconds[i] * rate);
    const std::string path = bass_test::write_sound(
        directory.file("sound" + std::to_string(i) + ".wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1,
        rate, bass_test::tone(300 + 50.0 * i, rate, frames, 0.2F));
    lengthOf[path] = static_cast<std::size_t>(seconds[i] * kRate);
    sounds.push_back(path);
  }

  auto device = bass_test::SteppedDevice::install();
  Fakes fakes;
  EngineAudio audio{*device};
  fakes.settings.fields = std::vector<std::string>(sounds.begin(), sounds.begin() + kChannelCount);
  Controller controller(std::filesystem::path(directory.file("bass.dll")).parent_path().string(),
                        fakes.platform(audio, fakes.settings));
  controller.Form_Load();
  if (!controller.initialised()) {
    std::fprintf(stderr, "start-up failed: %s\n",
                 fakes.boxes.shown.empty() ? "" : fakes.boxes.shown[0].text.c_str());
    return 1;
  }
  fakes.port.incoming = "Yes";
  controller.Timer2_Timer();

  const auto ticks = static_cast<std::size_t>(hours * 3600 * 20);
  const auto realStart = std::chrono::steady_clock::now();
  const std::size_t descriptorsAtStart = bass_bench::open_descriptors();
  std::size_t residentAfterWarmUp = 0;
  std::size_t heapAfterWarmUp = 0;
  // The kernel updates its own high-water mark lazily, so it is sampled too.
  std::size_t peakResident = 0;
  std::size_t framesDecoded = 0;
  std::size_t starts = 0;
  std::size_t overlong = 0;
  std::size_t worstExcess = 0;
  std::size_t reloads = 0;
  std::array<std::uint32_t, kChannelCount> activeHandle{};

  for (std::size_t tick = 0; tick < ticks; ++tick) {
    device->advance(kTickFrames);
    const std::size_t now = device->frames_mixed();
    // Channels whose sound ended since the last tick.
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const std::uint32_t handle = activeHandle[channel];
      if (handle == 0 || ::BASS_ChannelIsActive(handle) != 0) continue;
      activeHandle[channel] = 0;
      const auto stream = audio.live.find(handle);
      if (stream == audio.live.end()) continue;
      const std::size_t played = now - stream->second.startedAt;
      const std::size_t length = lengthOf[stream->second.path];
      if (played > length + kOverlongMargin) {
        ++overlong;
        worstExcess = std::max(worstExcess, played - length);
        std::printf("at %.1f s: channel %d played %.3f s of a %.3f s sound\n",
                    static_cast<double>(now) / kRate, channel + 1,
                    static_cast<double>(played) / kRate, static_cast<double>(length) / kRate);
      }
    }

    fakes.port.incoming = std::string("X") + static_cast<char>(random() & 0xFF);
    controller.Timer1_Timer();
    if (controller.link().RxBuffer().empty()) ++framesDecoded;
    for (int channel = 0; channel < kChannelCount; ++channel) {
      const std::uint32_t handle = controller.channels().Chan(channel);
      if (activeHandle[channel] == 0 && ::BASS_ChannelIsActive(handle) != 0) {
        activeHandle[channel] = handle;
        ++starts;
      }
    }
    if (tick % 60 == 0) controller.Timer2_Timer();
    // Every ten seconds a channel gets another sound, freeing its stream and making one.
    if (tick % 200 == 199) {
      const int channel = static_cast<int>(random() % kChannelCount);
      fakes.dialog.choices = {sounds[random() % sounds.size()]};
      controller.btnOpen_Click(channel);
      activeHandle[channel] = 0;
      ++reloads;
    }
    if (tick % (20 * 60) == 0) {
      const std::size_t resident = bass_bench::status_kilobytes("VmRSS:");
      if (tick == 20 * 60) {
        residentAfterWarmUp = resident;
        heapAfterWarmUp = bass_bench::heap_bytes() / 1024;
      }
      peakResident = std::max(peakResident, resident);
    }

    if (speed > 0) {
      std::this_thread::sleep_until(realStart + std::chrono::duration<double>(tick / 20.0 / speed));
    }
  }

  const std::size_t residentAtEnd = bass_bench::status_kilobytes("VmRSS:");
  const std::size_t heapAtEnd = bass_bench::heap_bytes() / 1024;
  const std::size_t handlesBeforeShutdown = audio.live.size();
  const std::size_t descriptorsBeforeShutdown = bass_bench::open_descriptors();
  const std::uint64_t underruns = bass::underruns();
  try {
    controller.Form_Unload();
  } catch (const ProgramEnded&) {
  }
  const double realSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart).count();

  std::printf("simulated hours            %.2f (%.0f s real, %.1fx)\n", hours, realSeconds,
              hours * 3600 / realSeconds);
  std::printf("frames sent / decoded      %zu / %zu\n", ticks, framesDecoded);
  std::printf("channel starts             %zu, sounds chosen anew %zu\n", starts, reloads);
  std::printf("resident memory (KiB)      after 1 min %zu, end %zu, peak %zu\n",
              residentAfterWarmUp, residentAtEnd,
              std::max({peakResident, residentAtEnd, bass_bench::status_kilobytes("VmHWM:")}));
  std::printf("heap in use (KiB)          after 1 min %zu, end %zu\n", heapAfterWarmUp, heapAtEnd);
  std::printf("streams live before close  %zu (one per channel), after %zu\n",
              handlesBeforeShutdown, audio.live.size());
  std::printf("descriptors open           start %zu, before close %zu, after %zu\n",
              descriptorsAtStart, descriptorsBeforeShutdown, bass_bench::open_descriptors());
  std::printf("channels longer than sound %zu (worst by %.3f s)\n", overlong,
              static_cast<double>(worstExcess) / kRate);
  std::printf("device underruns           %llu\n", static_cast<unsigned long long>(underruns));
  std::printf("failure boxes              %zu\n", fakes.boxes.shown.size());
  return overlong == 0 && fakes.boxes.shown.empty() ? 0 : 1;
}
