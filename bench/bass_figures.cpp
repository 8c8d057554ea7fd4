/*
 * Synthesises a tone for each entry of the speaker table, saves it, then syncs and evicts it,
 * throwing if that fails.
 */
#include "bass_figures.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "speaker_flags.h"
#include "wav_files.h"

namespace bass_bench {

std::vector<std::string> write_channel_files(const std::filesystem::path& directory, int rate,
                                             int seconds) {
  std::vector<std::string> paths;
  for (std::size_t channel = 0; channel < bass_test::channel_speakers.size(); ++channel) {
    // The rate in the name keeps calls sharing a directory apart, as 48000-0.wav and 44100-0.wav.
    const std::string path =
        (directory / (std::to_string(rate) + "-" + std::to_string(channel) + ".wav")).string();
    const auto frames = static_cast<std::size_t>(seconds) * static_cast<std::size_t>(rate);
    // Channel 3, for example, gets 300 + 3 * 50 = 450 Hz.
    bass_test::write_sound(
        path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate,
        bass_test::spread(
            bass_test::tone(300.0 + 50.0 * static_cast<double>(channel), rate, frames, 0.5F), 2));
    const int fd = open(path.c_str(), O_RDONLY);
    // Dirty pages stay cached despite the advice, so the sync comes first; length 0 means to the
    // file's end.
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      throw std::runtime_error("cannot drop " + path + " from the cache: " + std::strerror(errno));
    }
    close(fd);
    paths.push_back(path);
  }
  return paths;
}

}  // namespace bass_bench
