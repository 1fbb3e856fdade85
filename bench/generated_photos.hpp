#pragma once

// Photos the benchmarks write for themselves. Colour ramps and rings are drawn once over a
// canvas a little larger than a photo; each photo is a crop of it moved on from the last, with
// grain of its own, saved as a camera saves it. So every photo differs from the others as real
// photos do, and decodes at the cost of a real one.

#include <filesystem>
#include <memory>
#include <string>

namespace quorvale::fixtures {
class ScratchFolder;
}

namespace quorvale::bench {

struct MovingPatternPhotos {
  int width = 0;
  int height = 0;
  int count = 0;
  std::string (*name)(int index) = nullptr;  // the file name of photo `index`
  // Photo `index` is the crop at (step × index), wrapped within the room the canvas has beyond
  // a photo's size.
  int stepX = 0;
  int stepY = 0;
  int roomX = 0;
  int roomY = 0;
  // Red rises by one every `rampX` pixels across plus every `rampY` down, green the other way
  // round; blue rises by one every `ringArea` square pixels from the centre out.
  int rampX = 1;
  int rampY = 1;
  int ringArea = 1;
  // The grain is a tile of a photo's width ÷ columns by its height ÷ rows, repeated: as costly
  // to decode as grain over the whole photo, and cheaper to make.
  int grainColumns = 1;
  int grainRows = 1;

  static constexpr MovingPatternPhotos of(int width, int height, int count,
                                          std::string (*name)(int index)) {
    return {.width = width, .height = height, .count = count, .name = name};
  }
  // Moving on by (x, y) from one photo to the next; unless `wrappingWithin` says otherwise, the
  // canvas has room for every photo's step.
  constexpr MovingPatternPhotos movingBy(int x, int y) const {
    return {width, height, count,    name,         x,        y, x * count, y * count,
            rampX, rampY,  ringArea, grainColumns, grainRows};
  }
  constexpr MovingPatternPhotos wrappingWithin(int x, int y) const {
    return {width, height, count, name,     stepX,        stepY,    x,
            y,     rampX,  rampY, ringArea, grainColumns, grainRows};
  }
  constexpr MovingPatternPhotos withRamps(int x, int y, int rings) const {
    return {width, height, count, name,  stepX,        stepY,    roomX,
            roomY, x,      y,     rings, grainColumns, grainRows};
  }
  constexpr MovingPatternPhotos withGrainTiles(int columns, int rows) const {
    return {width, height, count, name,     stepX,   stepY, roomX,
            roomY, rampX,  rampY, ringArea, columns, rows};
  }
};

// Writes every photo `folder` does not hold yet, one per thread; false when any could not be
// written.
bool writeMovingPatternPhotos(const MovingPatternPhotos& photos,
                              const std::filesystem::path& folder);

// A run's photos, written when it is made into a folder removed with it. A folder named by the
// environment variable `keptFolderVariable` (when given and set) is used instead and kept, so
// that repeated runs (and a profiler's run of one child) skip writing the photos again.
class GeneratedPhotoFolder {
 public:
  explicit GeneratedPhotoFolder(const MovingPatternPhotos& photos,
                                const char* keptFolderVariable = nullptr);
  GeneratedPhotoFolder(const GeneratedPhotoFolder&) = delete;
  GeneratedPhotoFolder& operator=(const GeneratedPhotoFolder&) = delete;
  ~GeneratedPhotoFolder();

  bool ready() const { return ready_; }
  const std::filesystem::path& path() const;

 private:
  // Whether a kept folder already holds every photo (a written photo is never empty).
  bool allPresent(const MovingPatternPhotos& photos) const;

  std::unique_ptr<fixtures::ScratchFolder> scratch_;
  std::filesystem::path kept_;
  bool ready_ = false;
};

}  // namespace quorvale::bench
