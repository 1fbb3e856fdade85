#pragma once

// Judging pictures by numbers: a picture reduced to a 64 × 36 grid of sRGB pixels with its
// mean luma and saturation, and the mean differences of two such grids, whole or in a region.
// A comparison with a missing picture has no value at all, so it can neither pass as "the
// same" nor as "different".

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/pixel_image.hpp"
#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::selfcheck {

inline constexpr int sampleColumns = 64;
inline constexpr int sampleRows = 36;

struct PictureSample {
  std::vector<std::uint8_t> bytes;  // RGB a pixel, rows from the top, 6,912 in all
  double luma = -1;
  double saturation = -1;

  bool empty() const { return bytes.empty(); }
  bool operator==(const PictureSample&) const = default;
};

// The empty sample for a null picture.
PictureSample sample(const QImage& picture);

// Mean luma of the picture scaled to 32 × 18, from 0 to 1; none for a null picture.
std::optional<double> averageBrightness(const QImage& picture);

// Mean absolute byte difference / 255; none when either side is empty or the lengths differ.
std::optional<double> meanDifference(const std::vector<std::uint8_t>& a,
                                     const std::vector<std::uint8_t>& b);

// A region in unit coordinates of the picture, from its top-left corner.
struct UnitRegion {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};

// The grid cells a region covers, rounded toward zero: columns first..<endColumn and rows
// first..<endRow; none for a region that covers no cell or starts outside the grid.
struct GridCells {
  int firstColumn = 0;
  int endColumn = 0;
  int firstRow = 0;
  int endRow = 0;
  std::int64_t byteCount() const {
    return std::int64_t{endColumn - firstColumn} * (endRow - firstRow) * 3;
  }
  bool operator==(const GridCells&) const = default;
};
std::optional<GridCells> gridCells(const UnitRegion& region);

// The mean difference of two pictures within a region; none when either picture is missing
// or the region covers nothing.
std::optional<double> regionDifference(const QImage& a, const QImage& b, const UnitRegion& region);

// Judgements on a difference; a missing one is neither.
inline bool differs(std::optional<double> difference, double threshold) {
  return difference && *difference > threshold;
}
inline bool within(std::optional<double> difference, double threshold) {
  return difference && *difference <= threshold;
}

// A renderer's picture as a Qt image (a copy that owns its pixels).
QImage qImageOf(const PixelImage& picture);

// Frame 0 of `project` rendered at 320 × 180 by a render chain of its own (nothing shared with
// a window's caches), on a worker, and sampled; the empty sample when it gives no picture or
// does not finish within `limit`.
Task<PictureSample> freshRenderSample(const Waits& waits, Project project, Milliseconds limit);

}  // namespace quorvale::selfcheck
