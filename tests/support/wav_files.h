#pragma once

#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bass_test {

// Writes interleaved samples as a sound file of this libsndfile format; returns `path`.
std::string write_sound(const std::string& path, int format, int channels, int rate,
                        const std::vector<float>& interleaved);

// A 16-bit PCM WAV file of `frames` frames whose samples are left as a hole in the file: a
// long sound of silence that costs no disk. Returns `path`.
std::string write_sparse_wav(const std::string& path, int channels, int rate, std::uint32_t frames);

// A cosine of this frequency and amplitude: it starts at full level, so the first sample
// shows where a sound begins.
std::vector<float> tone(double frequency, int rate, std::size_t frames, float amplitude);

// `frames` distinct-looking samples, none of them zero: a copy that is cut, repeated or
// restarted no longer matches.
std::vector<float> pattern(std::size_t frames);

// Puts each mono sample into every channel of a frame.
std::vector<float> spread(const std::vector<float>& mono, int channels);

}  // namespace bass_test
