/*
 * Turns a width and the scaled sizes into the rectangles that the bin's layouts draw and hit-test
 * with. The grid's make() settles columns and cell size once, and its other methods derive
 * positions from those results, so they must be used on a layout that make() has filled. Positions
 * are in content coordinates, before scrolling.
 */
#include "app/bin/bin_metrics.hpp"

#include <algorithm>
#include <cmath>

namespace quorvale::app {

// A snapshot of one text scale: nothing here updates itself, so a holder has to build a new one
// when the scale changes.
BinMetrics::BinMetrics(Sizes s)
    : searchHeight(s.length(26)),
      footerHeight(s.length(26)),
      orderLabelSide(s.length(22)),
      orderGlyphFont(s.font(12)),
      searchTextFont(s.font(12)),
      largeFooterGlyphFont(s.font(12)),
      searchGlyphFont(s.font(11)),
      footerCountFont(s.font(11)),
      smallFooterGlyphFont(s.font(9)),
      usageBadgeFont(s.font(9)),
      usageBadgeMinWidth(s.length(16)),
      badgeHeight(s.length(15)),
      offlineBadgeFont(s.font(8.5)),
      smallOfflineGlyphFont(s.font(11)),
      largeOfflineGlyphFont(s.font(22)),
      itemFont(s.font(11)),
      rowHeight(s.length(30)),
      listThumbWidth(s.length(30)),
      listThumbHeight(s.length(20)),
      dimensionsFont(s.font(10)),
      headerFont(s.font(10)),
      headerHeight(s.length(22)),
      sizeColumn(s.length(64)),
      takenColumn(s.length(122)),
      usesColumn(s.length(36)),
      chevronFont(s.font(7)) {}

BinGridLayout BinGridLayout::make(double width, double thumbnailSize, int nameHeight) {
  BinGridLayout layout;
  // Keeps the divisor below positive even for a size of zero or less.
  const double minimum = std::max(1.0, thumbnailSize);
  const double maximum = minimum * maxColumnFactor;
  const double available = std::max(0.0, width - 2 * inset);
  // One spacing is added to the width because n columns have only n - 1 gaps. With 400 available,
  // a minimum of 120 and gaps of 10, 410 / 130 gives 3 columns sharing 380. At least one column
  // remains, even if it overflows.
  layout.columns = std::max(
      1, static_cast<int>(std::floor((available + columnSpacing) / (minimum + columnSpacing))));
  const double share = (available - (layout.columns - 1) * columnSpacing) / layout.columns;
  layout.columnWidth = std::clamp(share, minimum, maximum);
  layout.thumbnailHeight = layout.columnWidth / thumbnailAspect;
  layout.cellHeight = layout.thumbnailHeight + nameSpacing + nameHeight;
  return layout;
}

// Rounds up: 8 items in 3 columns take (8 + 2) / 3 = 3 lines.
std::int64_t BinGridLayout::lineCount(std::int64_t items) const {
  return items <= 0 ? 0 : (items + columns - 1) / columns;
}

double BinGridLayout::contentHeight(std::int64_t items) const {
  const std::int64_t lines = lineCount(items);
  // Without this an empty grid would still have its insets as height, less one line gap.
  if (lines == 0) return 0;
  const auto count = static_cast<double>(lines);
  return 2 * inset + count * cellHeight + (count - 1) * rowSpacing;
}

QRectF BinGridLayout::cell(std::int64_t row) const {
  const std::int64_t line = row / columns;
  const std::int64_t column = row % columns;
  return {inset + static_cast<double>(column) * (columnWidth + columnSpacing),
          inset + static_cast<double>(line) * (cellHeight + rowSpacing), columnWidth, cellHeight};
}

std::int64_t BinGridLayout::itemAt(double x, double y, std::int64_t items) const {
  // Must precede the casts, which round toward zero and would pull points in the margin into the
  // first column or line.
  if (x < inset || y < inset) return -1;
  const auto column = static_cast<std::int64_t>((x - inset) / (columnWidth + columnSpacing));
  const auto line = static_cast<std::int64_t>((y - inset) / (cellHeight + rowSpacing));
  // Right of the last column, the row formula would otherwise yield the first item of the next
  // line.
  if (column >= columns) return -1;
  const std::int64_t row = line * columns + column;
  // The division assigns a gap to the cell before it; contains() rejects those points.
  if (row >= items || !cell(row).contains(x, y)) return -1;
  return row;
}

std::pair<std::int64_t, std::int64_t> BinGridLayout::itemsIn(double y0, double y1,
                                                             std::int64_t items) const {
  const double pitch = cellHeight + rowSpacing;
  const auto first = std::max<std::int64_t>(0, static_cast<std::int64_t>((y0 - inset) / pitch));
  // floor() rather than a bare cast, so a band ending above the first line gives -1 and an empty
  // range.
  const auto last = static_cast<std::int64_t>(std::floor((y1 - inset) / pitch));
  const std::int64_t begin = std::min(items, first * columns);
  const std::int64_t end = std::min(items, (std::max<std::int64_t>(last, first - 1) + 1) * columns);
  return {begin, std::max(begin, end)};
}

// Fixed columns are taken from the right and the name gets what is left, down to zero width.
// Rectangles are relative to the row.
BinListRowLayout BinListRowLayout::make(const BinMetrics& m, int width, BinListColumns columns) {
  BinListRowLayout row;
  const int height = m.rowHeight;
  int x = leadingInset;
  row.thumbnail = QRect(x, (height - m.listThumbHeight) / 2, m.listThumbWidth, m.listThumbHeight);
  x += m.listThumbWidth + thumbnailGap;
  int right = width - trailingInset;
  row.uses = QRect(right - m.usesColumn, 0, m.usesColumn, height);
  right -= m.usesColumn;
  if (columns.date) {
    row.taken = QRect(right - m.takenColumn, 0, m.takenColumn, height);
    right -= m.takenColumn + takenGap;
  }
  if (columns.size) {
    row.size = QRect(right - m.sizeColumn, 0, m.sizeColumn, height);
    right -= m.sizeColumn;
  }
  row.name = QRect(x, 0, std::max(0, right - x), height);
  return row;
}

}  // namespace quorvale::app
