// The timeline lookups that run for every rendered frame and on every mouse move.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/base/cow_list.hpp"
#include "core/editor/timeline_layout.hpp"
#include "core/timeline/timeline_index.hpp"

namespace {

using namespace quorvale;

// A mixed timeline: mostly short clips (a timelapse), some long ones, a transition on every
// third clip.
CowList<Clip> timeline(std::size_t count) {
  std::mt19937_64 generator(42);
  std::uniform_int_distribution<std::int64_t> shortLength(1, 4);
  std::uniform_int_distribution<std::int64_t> longLength(30, 90);
  std::vector<Clip> clips;
  clips.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    Clip clip{.durationFrames = i % 10 == 0 ? longLength(generator) : shortLength(generator)};
    if (i % 3 == 0) clip.transitionOut = Transition{.durationFrames = 15};
    clips.push_back(std::move(clip));
  }
  return CowList<Clip>(std::move(clips));
}

// Builds the index of 100,000 clips, then finds the clip and the transition of 1,000,000
// frames spread over the whole timeline, as the renderer and exporters do per frame.
void TimelineIndexBuildAndLookup(benchmark::State& state) {
  const CowList<Clip> clips = timeline(100'000);
  const std::int64_t total = TimelineIndex(clips).totalFrames();
  std::mt19937_64 generator(7);
  std::uniform_int_distribution<std::int64_t> anyFrame(0, total - 1);
  std::vector<std::int64_t> frames(1'000'000);
  for (auto& frame : frames) frame = anyFrame(generator);

  for (auto _ : state) {
    const TimelineIndex index(clips);
    std::int64_t found = 0;
    for (const std::int64_t frame : frames) {
      found += index.clipIndex(frame).value_or(0);
      found += index.transitionWindow(frame).has_value() ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(TimelineIndexBuildAndLookup)->Unit(benchmark::kMillisecond);

// Hit-tests 10,000 pointer positions, anywhere in the clip lane, over a 10,000-clip timeline.
void TimelineHitTest(benchmark::State& state) {
  const TimelineIndex index(timeline(10'000));
  const TimelineLayout layout{6, 0, 10};
  const double end = layout.xOfFrame(index.totalFrames());
  std::mt19937_64 generator(11);
  std::uniform_real_distribution<double> anyX(-50, end + 50);
  std::uniform_real_distribution<double> anyHeight(0, 1);
  std::vector<std::pair<double, double>> points(10'000);
  for (auto& point : points) point = {anyX(generator), anyHeight(generator)};

  for (auto _ : state) {
    std::int64_t hits = 0;
    for (const auto& [x, y] : points) hits += layout.hitTest(x, y, index).index;
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(TimelineHitTest)->Unit(benchmark::kMillisecond);

}  // namespace
