/*
 * Draws the timeline repeatedly into one image and takes the median, which a few slow drawings
 * barely move. The image, painter and renderer are made once, before the clock starts, so the
 * times cover drawing alone.
 */
#include "devmodes/shared/timeline_draw_benchmark.hpp"

#include <QColorSpace>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

#include "app/panels/timeline_renderer.hpp"

namespace quorvale::devmodes {

double benchmarkTimelineDraw(app::Workspace& workspace, std::int64_t iterations, double width,
                             double height) {
  const double pixelsWide = std::trunc(width * 2);
  const double pixelsHigh = std::trunc(height * 2);
  constexpr double largest = 32'767;  // the painter's own limit on a side
  // Stated as a negated condition because comparisons with NaN are false, so a NaN side is refused
  // too. A height of 0.2 points becomes 0.4 and is cut to 0 pixels; a width of 16,384 points gives
  // 32,768, one too many.
  if (!(pixelsWide >= 1 && pixelsHigh >= 1 && pixelsWide <= largest && pixelsHigh <= largest))
    return std::numeric_limits<double>::quiet_NaN();
  QImage picture(static_cast<int>(pixelsWide), static_cast<int>(pixelsHigh),
                 QImage::Format_RGBA8888_Premultiplied);
  if (picture.isNull()) return std::numeric_limits<double>::quiet_NaN();
  picture.setColorSpace(QColorSpace::SRgb);

  const app::TimelineRenderer renderer(workspace, QSizeF(width, height));
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(std::max<std::int64_t>(iterations, 1)));
  QPainter painter(&picture);
  painter.scale(2, 2);
  // Zero or negative counts run once, so the median below has a time to read.
  for (std::int64_t i = 0; i < std::max<std::int64_t>(iterations, 1); ++i) {
    const auto start = std::chrono::steady_clock::now();
    renderer.draw(painter);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double>(end - start).count());
  }
  painter.end();
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace quorvale::devmodes
