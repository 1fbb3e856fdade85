/*
 * Shrinks a picture band by band, each output row being averaged from a run of consecutive source
 * rows; the weight tables are built once and only read by the bands.
 */
#include "core/render/area_average.hpp"

#include <memory>
#include <vector>

#include "core/base/area_average_rows.hpp"
#include "core/render/pixel_loops.hpp"

namespace quorvale {

PixelImage areaAveraged(const PixelImage& image, std::int32_t width, std::int32_t height) {
  if (image.empty() || width < 1 || height < 1 || width > image.width() || height > image.height())
    return image;
  // Named for the direction the weights run: down a column, hence from the heights.
  const AreaTaps columns = AreaTaps::of(image.height(), height);
  const AreaTaps rows = AreaTaps::of(image.width(), width);
  PixelImage out = PixelImage::allocateUninitialized(width, height);
  const std::size_t sourceBytes =
      static_cast<std::size_t>(image.width()) * PixelImage::bytesPerPixel;

  forEachBand(width, height, [&](std::int32_t firstRow, std::int32_t endRow) {
    // Each band has its own scratch, one 16-bit sum per source byte, so bands never write to
    // shared memory except their own output rows.
    const auto sums = std::make_unique_for_overwrite<std::uint16_t[]>(sourceBytes);
    std::vector<const std::uint8_t*> tapRows(static_cast<std::size_t>(columns.count));
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      const std::int32_t top = columns.first[static_cast<std::size_t>(y)];
      for (std::int32_t k = 0; k < columns.count; ++k)
        tapRows[static_cast<std::size_t>(k)] = image.row(top + k);
      averageAreaRow(out.row(y), columns, rows, y, tapRows.data(), image.width(), width,
                     sums.get());
    }
  });
  return out;
}

}  // namespace quorvale
