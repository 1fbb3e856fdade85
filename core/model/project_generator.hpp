#pragma once

// Random but valid projects for round-trip tests, the fuzz seeds and the benchmarks: every clip
// shows an asset of the project and identifiers are unique, as after reading a file.

#include <cstdint>
#include <random>

#include "core/model/project.hpp"

namespace quorvale {

struct ProjectShape {
  std::size_t assets = 20;
  std::size_t clips = 40;
  bool soundtrack = true;
  bool overlays = true;
};

Project generateProject(std::mt19937_64& rng, const ProjectShape& shape);

}  // namespace quorvale
