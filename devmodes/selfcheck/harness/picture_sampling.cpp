/*
 * Reduces pictures to a small fixed grid so that they can be compared and measured cheaply. One
 * path keeps the grid's bytes with mean luma and saturation, and another gives only brightness.
 * Differences are mean absolute byte differences scaled to 0 to 1, over whole samples or over the
 * cells of a region. Input that can't be measured gives an empty sample or nullopt, so it isn't
 * mistaken for black or for equal pictures. The last function renders a project on a worker and
 * samples the result.
 */
#include "devmodes/selfcheck/harness/picture_sampling.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/render/frame_renderer.hpp"
#include "core/render/image_cache.hpp"
#include "core/render/image_loader.hpp"

namespace quorvale::selfcheck {

namespace {
constexpr int gridPixels = sampleColumns * sampleRows;

// The picture scaled to the grid without keeping its aspect, premultiplied so that clear
// parts read as black.
QImage grid(const QImage& picture, int columns, int rows) {
  // The second conversion fixes the byte order whatever format the scaling returns: callers read
  // red, green, blue and alpha at x * 4 onward.
  return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied)
      .scaled(columns, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// The weights add up to 1, so white gives 255 and dividing by 255 later brings the range to 0 to
// 1.
double lumaOf(int r, int g, int b) {
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
}  // namespace

PictureSample sample(const QImage& picture) {
  if (picture.isNull()) return {};
  const QImage small = grid(picture, sampleColumns, sampleRows);
  if (small.isNull()) return {};
  PictureSample out;
  out.bytes.reserve(gridPixels * 3);
  double lumaSum = 0;
  double saturationSum = 0;
  for (int y = 0; y < sampleRows; ++y) {
    const uchar* row = small.constScanLine(y);
    for (int x = 0; x < sampleColumns; ++x) {
      const int r = row[x * 4];
      const int g = row[x * 4 + 1];
      const int b = row[x * 4 + 2];
      lumaSum += lumaOf(r, g, b);
      const int high = std::max({r, g, b});
      const int low = std::min({r, g, b});
      // Saturation is the spread over the highest channel: (200, 100, 50) gives 150 / 200 = 0.75.
      // A black cell is skipped to avoid dividing by zero and counts as 0 in the mean.
      if (high > 0) saturationSum += static_cast<double>(high - low) / high;
      out.bytes.push_back(static_cast<std::uint8_t>(r));
      out.bytes.push_back(static_cast<std::uint8_t>(g));
      out.bytes.push_back(static_cast<std::uint8_t>(b));
    }
  }
  out.luma = lumaSum / gridPixels / 255.0;
  out.saturation = saturationSum / gridPixels;
  return out;
}

std::optional<double> averageBrightness(const QImage& picture) {
  if (picture.isNull()) return std::nullopt;
  constexpr int columns = 32;
  constexpr int rows = 18;
  const QImage small = grid(picture, columns, rows);
  if (small.isNull()) return std::nullopt;
  double sum = 0;
  for (int y = 0; y < rows; ++y) {
    const uchar* row = small.constScanLine(y);
    for (int x = 0; x < columns; ++x) sum += lumaOf(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
  }
  return sum / (columns * rows) / 255.0;
}

// {10, 20} against {13, 16} gives (3 + 4) / 2 / 255, about 0.014. Lists of unequal length have no
// matching bytes, so they give nullopt.
std::optional<double> meanDifference(const std::vector<std::uint8_t>& a,
                                     const std::vector<std::uint8_t>& b) {
  if (a.empty() || b.empty() || a.size() != b.size()) return std::nullopt;
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return static_cast<double>(sum) / static_cast<double>(a.size()) / 255.0;
}

std::optional<GridCells> gridCells(const UnitRegion& region) {
  const double values[] = {region.x, region.y, region.width, region.height};
  if (!std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); }))
    return std::nullopt;
  // Truncated toward zero; far-off values are kept within the grid's range before converting.
  const auto cell = [](double unit, int count) {
    // Converting a double that doesn't fit in an int is undefined, so the clamp has to come before
    // the cast.
    return static_cast<int>(std::clamp(unit * count, -1.0, static_cast<double>(count)));
  };
  GridCells cells;
  cells.firstColumn = cell(region.x, sampleColumns);
  cells.endColumn = std::min(cell(region.x + region.width, sampleColumns), sampleColumns);
  cells.firstRow = cell(region.y, sampleRows);
  cells.endRow = std::min(cell(region.y + region.height, sampleRows), sampleRows);
  // The sign is tested on the region itself, because a slightly negative x truncates to cell 0 and
  // would look valid. A region too narrow to reach the next cell boundary has equal ends and is
  // refused too.
  if (region.x < 0 || region.y < 0 || cells.firstColumn >= cells.endColumn ||
      cells.firstRow >= cells.endRow)
    return std::nullopt;
  return cells;
}

// Both pictures are sampled to the same grid first, so they may differ in size. Only cells inside
// the region count, so a small change there isn't diluted by the rest of the picture.
std::optional<double> regionDifference(const QImage& a, const QImage& b, const UnitRegion& region) {
  const std::optional<GridCells> cells = gridCells(region);
  if (!cells) return std::nullopt;
  const PictureSample first = sample(a);
  const PictureSample second = sample(b);
  if (first.empty() || second.empty()) return std::nullopt;
  std::int64_t sum = 0;
  for (int row = cells->firstRow; row < cells->endRow; ++row) {
    for (int column = cells->firstColumn; column < cells->endColumn; ++column) {
      // The samples are stored row by row with three bytes a cell, without alpha.
      const std::size_t index = static_cast<std::size_t>(row * sampleColumns + column) * 3;
      for (std::size_t k = 0; k < 3; ++k)
        sum += std::abs(int{first.bytes[index + k]} - int{second.bytes[index + k]});
    }
  }
  return static_cast<double>(sum) / static_cast<double>(cells->byteCount()) / 255.0;
}

QImage qImageOf(const PixelImage& picture) {
  if (picture.empty()) return {};
  const QImage view(picture.data(), picture.width(), picture.height(),
                    static_cast<qsizetype>(picture.stride()),
                    QImage::Format_RGBA8888_Premultiplied);
  // The view only borrows the pixels, so the copy is what lets the result outlive `picture`.
  return view.copy();
}

// The project is moved into the work, and the cache and loader are created there, so no image
// cached by an earlier render can affect the result. A failed or timed-out render gives an empty
// sample, which callers must test for.
Task<PictureSample> freshRenderSample(const Waits& waits, Project project, Milliseconds limit) {
  auto render = [project = std::move(project)] {
    auto cache = std::make_shared<ImageCache>(ImageCache::defaultBudget());
    auto loader = std::make_shared<ImageLoader>(cache);
    FrameRenderer renderer(loader);
    const RenderPlan plan(project);
    return qImageOf(renderer.image(0, plan, 320, 180));
  };
  auto rendered = co_await onWorker(waits, limit, std::move(render));
  if (!rendered) co_return PictureSample{};
  co_return sample(*rendered);
}

}  // namespace quorvale::selfcheck
