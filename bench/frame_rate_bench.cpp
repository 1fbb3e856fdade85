#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/base/frame_rate.hpp"

namespace {

// Frame-count conversion runs for every clip when the sequence rate changes.
void ConvertFrames(benchmark::State& state) {
  const quorvale::FrameRate from(30000, 1001);
  const quorvale::FrameRate to(25, 1);
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < 10'000; ++i) frames += from.convertFrames(i, to);
    benchmark::DoNotOptimize(frames);
  }
}
BENCHMARK(ConvertFrames)->Unit(benchmark::kMicrosecond);

}  // namespace
