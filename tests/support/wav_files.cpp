/*
 * Makes sound files and the samples to fill them. The generators return mono samples, which can be
 * spread over the channels into the interleaved order that the libsndfile writer takes. The sparse
 * writer needs no samples: it builds the WAV header by hand and lets the file system supply the
 * silence. Both writers hand back the path, so a call can stand where a file name is wanted.
 */
#include "wav_files.h"

#include <unistd.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "file_bytes.h"

namespace bass_test {

std::string write_sound(const std::string& path, int format, int channels, int rate,
                        const std::vector<float>& interleaved) {
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  // Samples that don't fill a whole frame are dropped by this division.
  const auto frames = static_cast<sf_count_t>(interleaved.size() / channels);
  const sf_count_t written = sf_writef_float(file, interleaved.data(), frames);
  sf_close(file);
  if (written != frames) throw std::runtime_error("short write to " + path);
  return path;
}

std::string write_sparse_wav(const std::string& path, int channels, int rate,
                             std::uint32_t frames) {
  const auto block = static_cast<std::uint32_t>(2 * channels);
  // Sizes in the header are 32 bits wide, so `frames * block` plus 36 must fit in that.
  const std::uint32_t data = frames * block;
  std::string header;
  const auto put = [&header](std::uint32_t value, int bytes) {
    // Lowest byte first, as RIFF wants it whatever the machine's own byte order.
    for (int i = 0; i < bytes; ++i) header.push_back(static_cast<char>(value >> (8 * i)));
  };
  header += "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36.
  put(36 + data, 4);
  header += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate) * block, 4);
  put(block, 2);
  put(16, 2);
  header += "data";
  put(data, 4);
  test_support::WriteBytes(path, header);
  // Growing the file adds zeros, which are silence in 16-bit PCM. Two channels of 48000 frames
  // give 192000 bytes of data and a file of 192044.
  std::filesystem::resize_file(path, header.size() + data);
  return path;
}

std::vector<float> tone(double frequency, int rate, std::size_t frames, float amplitude) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[i] = amplitude * static_cast<float>(std::cos(2 * std::numbers::pi * frequency *
                                                         static_cast<double>(i) / rate));
  }
  return samples;
}

std::vector<float> pattern(std::size_t frames) {
  std::vector<float> samples(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    // 7919 shares no factor with 1000, so the steps run through 1000 different values before the
    // pattern repeats. Frame 1 has step 0.919 and becomes -0.8352.
    const auto step = static_cast<float>((i * 7919) % 1000) / 1000.0F;
    samples[i] = (i % 2 == 0 ? 1.0F : -1.0F) * (0.1F + 0.8F * step);
  }
  return samples;
}

std::vector<float> spread(const std::vector<float>& mono, int channels) {
  std::vector<float> interleaved;
  interleaved.reserve(mono.size() * channels);
  for (float sample : mono) interleaved.insert(interleaved.end(), channels, sample);
  return interleaved;
}

}  // namespace bass_test
