#pragma once

// The generated projects the application's benchmarks measure on. Each is made from a fixed
// seed, so every run (and every benchmark asking for the same shape) measures the same project.

#include <cstddef>
#include <cstdint>
#include <random>

#include "core/model/project.hpp"
#include "core/model/project_generator.hpp"

namespace quorvale::bench {

inline Project generatedProject(const ProjectShape& shape = {.assets = 2'000, .clips = 2'000},
                                std::uint64_t seed = 2'000) {
  std::mt19937_64 rng(seed);
  return generateProject(rng, shape);
}

// `project` as a timelapse: every clip one frame long, and no transitions.
inline Project asTimelapse(Project project) {
  for (std::size_t i = 0; i < project.clips.size(); ++i)
    project.clips.modify(i, [](Clip& clip) {
      clip.durationFrames = 1;
      clip.transitionOut.reset();
    });
  return project;
}

}  // namespace quorvale::bench
