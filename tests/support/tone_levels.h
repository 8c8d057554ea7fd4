#pragma once

#include <vector>

namespace bass_test {

// What the tests hear in 48 kHz samples of a tone.

// The part of `samples` from the first sample louder than `threshold` to the last one.
std::vector<float> sounding_part(const std::vector<float>& samples, float threshold = 1e-4F);

double rms(const std::vector<float>& samples);

// The level of one frequency (Goertzel): half the amplitude of a tone of that frequency.
double level_at(const std::vector<float>& samples, double frequency);

// The level of `frequency` in the median of 100 ms windows. Each holds a whole number of cycles
// of any pitch on a 10 Hz grid, so none leaks into another's level, and a dropout under load (a
// click heard at every pitch) spoils one window, not the verdict.
double median_level_at(const std::vector<float>& samples, double frequency);

// The frequency of a tone, from the number of times it crosses zero.
double frequency_of(const std::vector<float>& samples, int rate);

}  // namespace bass_test
