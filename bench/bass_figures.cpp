#include "bass_figures.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "speaker_flags.h"
#include "wav_files.h"

namespace bass_bench {

std::vector<std::string> write_channel_files(const std::filesystem::path& directory, int rate,
                                             int seconds) {
  std::vector<std::string> paths;
  for (std::size_t channel = 0; channel < bass_test::channel_speakers.size(); ++channel) {
    const std::string path =
        (directory / (std::to_string(rate) + "-" + std::to_string(channel) + ".wav")).string();
    const auto frames = static_cast<std::size_t>(seconds) * static_cast<std::size_t>(rate);
    bass_test::write_sound(
        path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, rate,
        bass_test::spread(
            bass_test::tone(300.0 + 50.0 * static_cast<double>(channel), rate, frames, 0.5F), 2));
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0 || fdatasync(fd) != 0 || posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      throw std::runtime_error("cannot drop " + path + " from the cache: " + std::strerror(errno));
    }
    close(fd);
    paths.push_back(path);
  }
  return paths;
}

std::size_t resident_bytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::size_t heap_bytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

double thread_cpu_seconds(const std::string& name) {
  double seconds = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string comm;
    std::getline(std::ifstream(task.path() / "comm"), comm);
    if (comm != name) continue;
    std::string stat;
    std::getline(std::ifstream(task.path() / "stat"), stat);
    // Fields after the parenthesised name: state is the 3rd field, utime the 14th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int skipped = 3; skipped < 14; ++skipped) fields >> field;
    double user = 0;
    double system = 0;
    fields >> user >> system;
    seconds += (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  return seconds;
}

}  // namespace bass_bench
