/*
 * Times copy-edit-compare and an encode-decode round trip on one shared generated project, which
 * is built on first use, before either timed loop starts.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "core/model/project_codec.hpp"
#include "core/model/project_generator.hpp"

namespace {

using quorvale::Project;

const Project& timelapse() {
  static const Project project = [] {
    // The fixed seed gives the generator the same random sequence in every run, so timings stay
    // comparable.
    std::mt19937_64 rng(10'000);
    return quorvale::generateProject(rng, {.assets = 10'000, .clips = 10'000});
  }();
  return project;
}

// What every edit costs the application: copy the project, change one clip, compare.
void ProjectCopyEditCompare(benchmark::State& state) {
  const Project& original = timelapse();
  std::size_t index = 0;
  for (auto _ : state) {
    // A fresh copy each time keeps edits from piling up: the comparison always faces one changed
    // clip.
    Project edited = original;
    edited.clips.modify(
        index, [](quorvale::Clip& clip) { clip.durationFrames = clip.durationFrames + 1; });
    // 7919 shares no factor with 10,000, so with that many clips the index goes 0, 7919, 5838 and
    // reaches every clip before repeating.
    index = (index + 7919) % edited.clips.size();
    benchmark::DoNotOptimize(edited == original);
  }
}
BENCHMARK(ProjectCopyEditCompare)->Unit(benchmark::kMicrosecond);

void ProjectEncodeDecode(benchmark::State& state) {
  const Project& project = timelapse();
  for (auto _ : state) {
    const auto bytes = quorvale::ProjectCodec::encode(project);
    const auto decoded = quorvale::ProjectCodec::decode(*bytes);
    benchmark::DoNotOptimize(decoded->project.clips.size());
  }
}
BENCHMARK(ProjectEncodeDecode)->Unit(benchmark::kMillisecond);

}  // namespace
