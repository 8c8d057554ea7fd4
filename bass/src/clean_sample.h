#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace bass {

// A sample fit for a speaker: a non-finite one is silence, and one beyond full scale is
// limited to it. A file's samples are cleaned as they are decoded, so that one bad stream
// takes no other along in a mix; the mix is cleaned again where streams add up.
inline float clean_sample(float sample) {
  const float finite = std::fabs(sample) <= FLT_MAX ? sample : 0.0F;
  return std::min(std::max(finite, -1.0F), 1.0F);
}

// The same for a whole period, eight samples at a time, which the compiler turns into a few
// vector instructions: the output thread spends next to nothing on it.
inline void clean_samples(float* samples, std::size_t count) {
  constexpr std::size_t block = 8;
  std::size_t done = 0;
  for (; done + block <= count; done += block) {
    for (std::size_t i = 0; i < block; ++i) samples[done + i] = clean_sample(samples[done + i]);
  }
  for (; done < count; ++done) samples[done] = clean_sample(samples[done]);
}

}  // namespace bass
