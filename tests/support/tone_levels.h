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

// The level of `frequency` in the loudest of those windows: a dropout only takes sound away,
// so a window without one still hears a tone at its full level.
double loudest_level_at(const std::vector<float>& samples, double frequency);

// How far the level of `frequency` stands above the louder of its neighbours 20 Hz away, in
// the median of those windows. A tone stays in its own bin; the clicks of dropouts under load
// are heard at every pitch alike, and so raise the neighbours as much as the tone's own bin.
double tone_above_neighbours_at(const std::vector<float>& samples, double frequency);

// The frequency of a tone, from the number of times it crosses zero.
double frequency_of(const std::vector<float>& samples, int rate);

}  // namespace bass_test
