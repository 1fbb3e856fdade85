#pragma once

// The steps of shrinking a picture by averaging the area each output pixel covers: the
// weights of each output row and column, and the making of one output row from the source rows
// it covers (down the columns in fixed-point 256ths with vector code, then along the row). The
// renderer runs them over a whole picture, band by band on several threads; a decoder runs them
// row by row as its rows come (`AreaAverageStream`), so the full-size picture is never held.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/pixel_image.hpp"

namespace quorvale {

// Each side shrinks at most this many times: beyond it the shares of single source pixels grow
// too fine for the fixed-point weights.
inline constexpr std::int32_t largestStep = 16;

// For each output index, the source indices it covers and their shares of it.
struct AreaTaps {
  std::int32_t count = 0;              // taps per output index
  std::vector<std::int32_t> first;     // first source index of each output index
  std::vector<std::uint16_t> weights;  // `count` per output index, summing to 256

  // Averaging `source` samples down to `target` (1 ≤ target ≤ source). Every tap of every
  // output index lies inside the source; near its far end the taps start earlier, the extra
  // ones weighing nothing.
  static AreaTaps of(std::int32_t source, std::int32_t target);
  const std::uint16_t* weightsOf(std::int32_t index) const {
    return &weights[static_cast<std::size_t>(index) * static_cast<std::size_t>(count)];
  }
};

// Output row `y` into `out`: the source rows of its column taps (`tapRows[k]` is source row
// `columns.first[y] + k`, each `sourceWidth` pixels), averaged down the columns and then along
// the row by `rows`. `sums` holds `sourceWidth` × 4 values of scratch.
void averageAreaRow(std::uint8_t* out, const AreaTaps& columns, const AreaTaps& rows,
                    std::int32_t y, const std::uint8_t* const* tapRows, std::int32_t sourceWidth,
                    std::int32_t width, std::uint16_t* sums);

// A picture of sourceWidth × sourceHeight given row by row from the top, averaged down to
// the size of `out`, each output row made as soon as the last source row it covers is in. It
// holds only the few source rows that the next output row still needs; the pixels come out
// exactly as `areaAveraged` of the whole picture gives them.
class AreaAverageStream {
 public:
  // `out` is at most the source's size on each side and at least 1. Each source row has room
  // for `rowBytes` (at least sourceWidth × 4; less is taken as that), for a writer whose rows
  // run on past the picture's width.
  AreaAverageStream(std::int32_t sourceWidth, std::int32_t sourceHeight, PixelImage& out,
                    std::size_t rowBytes = 0);

  // Where the next source row is to be written: `rowBytes` bytes.
  std::uint8_t* nextRow();
  // That row is written.
  void rowDone();

 private:
  std::int32_t sourceWidth_;
  PixelImage& out_;
  AreaTaps columns_;
  AreaTaps rows_;
  std::size_t rowBytes_;
  std::size_t slotBytes_;
  // The last `columns_.count` source rows, source row r at slot r % count.
  std::vector<std::uint8_t> ring_;
  std::unique_ptr<std::uint16_t[]> sums_;
  std::vector<const std::uint8_t*> tapRows_;
  std::int32_t rowsIn_ = 0;
  std::int32_t nextOut_ = 0;
};

}  // namespace quorvale
