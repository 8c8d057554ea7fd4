/*
 * Measures recorded samples so that tests can judge what was played: where sound begins and ends,
 * how strong it is overall or at one pitch, and what pitch it has. The median measurement cuts the
 * samples into windows and has the single-pitch one judge each. No state is kept between calls.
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
  // The base of a reverse iterator lies one past the sample it found, so the last loud sample is
  // kept. Quiet samples between loud ones stay too: 0, 0.5, 0, 0.5, 0 gives 0.5, 0, 0.5.
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return {first, last};
}

double rms(const std::vector<float>& samples) {
  double sum = 0;
  for (float sample : samples) sum += static_cast<double>(sample) * sample;
  return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

double level_at(const std::vector<float>& samples, double frequency) {
  // The rate is fixed here, so samples at another rate would be measured at the wrong pitch.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / 48000);
  double previous = 0;
  double before = 0;
  for (float sample : samples) {
    const double current = sample + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  const double power = previous * previous + before * before - coefficient * previous * before;
  // Rounding can leave a tiny negative power, whose root would be NaN.
  return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

double median_level_at(const std::vector<float>& samples, double frequency) {
  constexpr std::size_t window = 4800;
  std::vector<double> levels;
  // A last part shorter than a window is left out, so fewer than 4800 samples give 0.
  for (std::size_t from = 0; from + window <= samples.size(); from += window) {
    levels.push_back(level_at({samples.begin() + static_cast<std::ptrdiff_t>(from),
                               samples.begin() + static_cast<std::ptrdiff_t>(from + window)},
                              frequency));
  }
  std::sort(levels.begin(), levels.end());
  // For an even count this is the upper of the two middle levels.
  return levels.empty() ? 0.0 : levels[levels.size() / 2];
}

double frequency_of(const std::vector<float>& samples, int rate) {
  // Hysteresis, so that coding noise around zero adds no crossings.
  constexpr float margin = 0.02F;
  std::size_t crossings = 0;
  bool above = !samples.empty() && samples.front() > 0;
  for (float sample : samples) {
    // Samples within the margin leave the side as it was; only passing the opposite margin counts.
    if (above ? sample < -margin : sample > margin) {
      above = !above;
      ++crossings;
    }
  }
  // Two crossings make a cycle: 200 crossings in 4800 samples at 48000 Hz give 100 cycles in 0.1
  // s, so 1000 Hz.
  return static_cast<double>(crossings) / 2.0 * rate / static_cast<double>(samples.size());
}

}  // namespace bass_test
