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
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  return {first, last};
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
  return std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

namespace {

// `measure` of each 100 ms window of `samples`.
template <typename Measure>
std::vector<double> per_window(const std::vector<float>& samples, Measure measure) {
  constexpr std::size_t window = 4800;
  std::vector<double> values;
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

double median_level_at(const std::vector<float>& samples, double frequency) {
  return median(per_window(samples, [frequency](const std::vector<float>& window) {
    return level_at(window, frequency);
  }));
}

double loudest_level_at(const std::vector<float>& samples, double frequency) {
  const std::vector<double> levels = per_window(
      samples,
      [frequency](const std::vector<float>& window) { return level_at(window, frequency); });
  return levels.empty() ? 0.0 : *std::max_element(levels.begin(), levels.end());
}

double tone_above_neighbours_at(const std::vector<float>& samples, double frequency) {
  return median(per_window(samples, [frequency](const std::vector<float>& window) {
    return level_at(window, frequency) -
           std::max(level_at(window, frequency - 20), level_at(window, frequency + 20));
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
  return static_cast<double>(crossings) / 2.0 * rate / static_cast<double>(samples.size());
}

}  // namespace bass_test
