// The reference every other benchmark is divided by: a fixed amount of plain work (sorting a
// million integers) that tracks the machine's speed, so ratios compare across machines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

void Reference(benchmark::State& state) {
  std::mt19937_64 generator(42);
  std::vector<std::uint64_t> input(1 << 20);
  for (auto& v : input) v = generator();
  for (auto _ : state) {
    auto values = input;
    std::sort(values.begin(), values.end());
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(Reference)->Unit(benchmark::kMillisecond);

}  // namespace
