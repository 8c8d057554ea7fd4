#pragma once

#include <cstddef>
#include <vector>

namespace bass_test {

// What the tests hear in 48 kHz samples of a tone.

// The part of `samples` from the first sample louder than `threshold` to the last one.
std::vector<float> sounding_part(const std::vector<float>& samples, float threshold = 1e-4F);

// `samples` with every run of silence (16 samples or more, a third of a millisecond, at or
// below `threshold`) cut out. Under load wine's pulse driver fills an underrun with silence
// and then goes on where the stream stopped: what is left is the tone as it was played.
std::vector<float> without_gaps(const std::vector<float>& samples, float threshold = 1e-2F);

double rms(const std::vector<float>& samples);

// The level of one frequency (Goertzel): half the amplitude of a tone of that frequency.
double level_at(const std::vector<float>& samples, double frequency);

// Windows of 100 ms hold a whole number of cycles of any pitch on a 10 Hz grid, so that none
// leaks into another's level; windows of 20 ms, of any pitch on a 50 Hz grid, and are short
// enough that the jumps of a tone whose stretches wine dropped under load spoil few of them.
inline constexpr std::size_t window_100_ms = 4800;
inline constexpr std::size_t window_20_ms = 960;

// The level of `frequency` in the median of such windows: a dropout under load (a click heard
// at every pitch) spoils one window, not the verdict.
double median_level_at(const std::vector<float>& samples, double frequency,
                       std::size_t window = window_100_ms);

// How far the level of `frequency` stands above the louder of its neighbours two bins away
// (20 Hz in 100 ms windows), in the median of such windows. A tone stays in its own bin; the
// clicks of dropouts under load are heard at every pitch alike, and so raise the neighbours as
// much as the tone's own bin.
double tone_above_neighbours_at(const std::vector<float>& samples, double frequency,
                                std::size_t window = window_100_ms);

// The frequency of a tone, from the number of times it crosses zero.
double frequency_of(const std::vector<float>& samples, int rate);

}  // namespace bass_test
