#pragma once

// Timing one picture per benchmark iteration, as a frame loop makes them: every iteration is
// timed by hand (the benchmark uses manual time) and the median of those times is reported as
// the counter "median_ms", which a stray slow frame on a busy machine moves less than the mean.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/base/pixel_image.hpp"

namespace quorvale::bench {

// Times `frame(i)` for i = 1, 2, … once per iteration, after an untimed `frame(0)` that makes
// whatever the first frame of a clip makes once (its coloured photo, its blurred background).
// Gives the median frame time in milliseconds (0 when nothing ran).
template <class Frame>
double timeFrames(benchmark::State& state, const Frame& frame) {
  benchmark::DoNotOptimize(frame(0).data());
  std::vector<double> milliseconds;
  int i = 1;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    PixelImage out = frame(i++);
    benchmark::DoNotOptimize(out.data());
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(elapsed.count());
    milliseconds.push_back(elapsed.count() * 1e3);
  }
  if (milliseconds.empty()) return 0.0;
  const auto middle = milliseconds.begin() + static_cast<std::ptrdiff_t>(milliseconds.size() / 2);
  std::nth_element(milliseconds.begin(), middle, milliseconds.end());
  state.counters["median_ms"] = *middle;
  return *middle;
}

}  // namespace quorvale::bench
