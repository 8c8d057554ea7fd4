// Writes a spoken sound with a low tone beneath it that goes on for a second after the
// speech: a subwoofer's crossover leaves little of a voice, but the tone comes through.
//
//   add_low_tone <speech.wav> <out.wav>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr double kToneHertz = 60;
constexpr float kToneLevel = 0.4F;
constexpr float kSpeechLevel = 0.55F;  // leaves room for the tone without clipping
constexpr double kAfterSpeechSeconds = 1.0;
constexpr double kFadeSeconds = 0.05;  // no click at either end of the tone

std::vector<float> ReadMono(const char* path, int& rate) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path, SFM_READ, &info);
  if (file == nullptr || info.channels != 1) {
    std::fprintf(stderr, "add_low_tone: %s is no mono sound file\n", path);
    if (file != nullptr) sf_close(file);
    return {};
  }
  std::vector<float> samples(static_cast<std::size_t>(info.frames));
  samples.resize(static_cast<std::size_t>(sf_readf_float(file, samples.data(), info.frames)));
  sf_close(file);
  rate = info.samplerate;
  return samples;
}

void AddTone(std::vector<float>& samples, int rate) {
  const std::size_t speech = samples.size();
  samples.resize(speech + static_cast<std::size_t>(kAfterSpeechSeconds * rate), 0.0F);
  const auto fade = static_cast<double>(kFadeSeconds * rate);
  const auto length = static_cast<double>(samples.size());
  for (std::size_t at = 0; at < samples.size(); ++at) {
    const auto frame = static_cast<double>(at);
    const double envelope = std::min({1.0, frame / fade, (length - frame) / fade});
    const double tone = std::sin(2 * std::numbers::pi * kToneHertz * frame / rate);
    samples[at] = kSpeechLevel * samples[at] + kToneLevel * static_cast<float>(envelope * tone);
  }
}

bool WriteMono(const char* path, const std::vector<float>& samples, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path, SFM_WRITE, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "add_low_tone: cannot write %s: %s\n", path, sf_strerror(nullptr));
    return false;
  }
  const auto frames = static_cast<sf_count_t>(samples.size());
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: add_low_tone <speech.wav> <out.wav>\n");
    return 2;
  }
  int rate = 0;
  std::vector<float> samples = ReadMono(argv[1], rate);
  if (samples.empty()) return 1;
  AddTone(samples, rate);
  return WriteMono(argv[2], samples, rate) ? 0 : 1;
}
