/*
 * Measures recorded tones: it trims or cuts silence, then finds the overall loudness, the level of
 * one frequency, or the frequency itself. The windowed measures split the samples into whole
 * windows, run level_at on each and take the median, so a few spoiled windows hardly move the
 * result. level_at reckons with 48000 samples a second, while frequency_of is told its rate.
 */
#include "tone_levels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace bass_test {

std::vector<float> sounding_part(const std::vector<float>& samples, float threshold) {
  const auto loud = [threshold](float sample) { return std::abs(sample) > threshold; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  if (first == samples.end()) return {};
  // base() of the reverse iterator stands one past the last loud sample, so the half-open range
  // still holds that sample. The search can't fail here, since a loud sample was already found
  // from the front.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return {first, last};
}

std::vector<float> without_gaps(const std::vector<float>& samples, float threshold) {
  // Shorter quiet runs are a tone's own crossings of zero.
  constexpr std::size_t shortest_gap = 16;
  std::vector<float> kept;
  kept.reserve(samples.size());
  for (std::size_t from = 0; from < samples.size();) {
    std::size_t quiet_end = from;
    while (quiet_end < samples.size() && std::abs(samples[quiet_end]) <= threshold) ++quiet_end;
    if (quiet_end - from < shortest_gap) {
      kept.insert(kept.end(), samples.begin() + static_cast<std::ptrdiff_t>(from),
                  samples.begin() + static_cast<std::ptrdiff_t>(quiet_end));
    }
    if (quiet_end < samples.size()) kept.push_back(samples[quiet_end]);
    // Steps over the loud sample just kept; after a quiet run at the very end this passes size()
    // and ends the loop.
    from = quiet_end + 1;
  }
  return kept;
}

double rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double level_at(const std::vector<float>& samples, double frequency) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / 48000);
  double previous = 0;
  double before = 0;
  for (float sample : samples) {
    const double current = sample + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  const double power = previous * previous + before * before - coefficient * previous * before;
  // Rounding can leave the power a little below zero, which sqrt would turn into NaN.
  return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

namespace {

// `measure` of each window of `samples`.
template <typename Measure>
std::vector<double> per_window(const std::vector<float>& samples, std::size_t window,
                               Measure measure) {
  std::vector<double> values;
  // `window` must be above 0, or the loop never moves on. A rest shorter than a window is left
  // out: 10000 samples in windows of 4800 give two values and drop 400 samples.
  for (std::size_t from = 0; from + window <= samples.size(); from += window) {
    values.push_back(
        measure(std::vector<float>(samples.begin() + static_cast<std::ptrdiff_t>(from),
                                   samples.begin() + static_cast<std::ptrdiff_t>(from + window))));
  }
  return values;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

}  // namespace

double median_level_at(const std::vector<float>& samples, double frequency, std::size_t window) {
  return median(per_window(samples, window, [frequency](const std::vector<float>& part) {
    return level_at(part, frequency);
  }));
}

double tone_above_neighbours_at(const std::vector<float>& samples, double frequency,
                                std::size_t window) {
  // A bin is 48000 / window Hz wide, so two bins are 20 Hz for 4800 samples and 100 Hz for 960.
  const double neighbour = 2 * 48000.0 / static_cast<double>(window);
  return median(per_window(samples, window, [&](const std::vector<float>& part) {
    return level_at(part, frequency) -
           std::max(level_at(part, frequency - neighbour), level_at(part, frequency + neighbour));
  }));
}

double frequency_of(const std::vector<float>& samples, int rate) {
  // Hysteresis, so that coding noise around zero adds no crossings.
  constexpr float margin = 0.02F;
  std::size_t crossings = 0;
  bool above = !samples.empty() && samples.front() > 0;
  for (float sample : samples) {
    if (above ? sample < -margin : sample > margin) {
      above = !above;
      ++crossings;
    }
  }
  // Each cycle crosses zero twice: 880 crossings in 48000 samples at rate 48000 make 440 Hz.
  return static_cast<double>(crossings) / 2.0 * rate / static_cast<double>(samples.size());
}

}  // namespace bass_test
