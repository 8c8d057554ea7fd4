#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace bass_bench {

// The median, the worst and the best of a set of timings.
struct Spread {
  double median = 0;
  double worst = 0;
  double best = 0;
};

inline Spread spread_of(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return {median, values.back(), values.front()};
}

inline double milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace bass_bench
