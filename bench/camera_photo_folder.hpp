#pragma once

// The benchmarks' 24-megapixel camera photos ("000.jpg", "001.jpg", …): written on first use
// into a folder removed when the benchmark program ends, or into the folder named by
// QUORVALE_BENCH_PHOTO_FOLDER, which is kept, so that repeated runs (and a profiler's run of
// one child) skip writing them again. Every benchmark that asks for them shares the one set.

#include <fmt/format.h>

#include <string>

#include "bench/generated_photos.hpp"

namespace quorvale::bench {

inline constexpr int cameraPhotoWidth = 6000;
inline constexpr int cameraPhotoHeight = 4000;
// The photos a pattern moves across before it starts again (with new grain).
inline constexpr int cameraPhotoCycle = 240;
inline constexpr int cameraPhotoMost = 1000;

inline std::string cameraPhotoName(int index) {
  return fmt::format("{:03d}.jpg", index);
}

// The pattern moves on for 240 photos and then starts again, a cut every 8 seconds at 30 fps;
// so the first photos are the same whichever number of them is written.
constexpr MovingPatternPhotos cameraPhotos(int count) {
  return MovingPatternPhotos::of(cameraPhotoWidth, cameraPhotoHeight, count, cameraPhotoName)
      .movingBy(10, 4)
      .wrappingWithin(10 * cameraPhotoCycle, 4 * cameraPhotoCycle)
      .withRamps(24, 40, 3000)
      .withGrainTiles(3, 2);
}

// The first 240 photos for every benchmark that needs no more, all 1,000 only when one needs
// more; a kept folder then only gains the photos it lacks.
inline const GeneratedPhotoFolder& cameraPhotoFolder(int count) {
  if (count <= cameraPhotoCycle) {
    static const GeneratedPhotoFolder few(cameraPhotos(cameraPhotoCycle),
                                          "QUORVALE_BENCH_PHOTO_FOLDER");
    return few;
  }
  static const GeneratedPhotoFolder many(cameraPhotos(cameraPhotoMost),
                                         "QUORVALE_BENCH_PHOTO_FOLDER");
  return many;
}

}  // namespace quorvale::bench
