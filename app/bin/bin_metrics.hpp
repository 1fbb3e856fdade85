#pragma once

// The bin's sizes at a text scale and the arithmetic of its two layouts: the adaptive grid,
// whose uniform cells let a thumbnail-size change lay out thousands of photos without
// measuring any of them, and the list, whose optional columns come and go with its width.

#include <QRect>
#include <cstdint>

#include "app/kit/sizes.hpp"

namespace quorvale::app {

// Lengths in whole points and font sizes in half points, from the small-size base values.
struct BinMetrics {
  explicit BinMetrics(Sizes sizes);

  // Panel.
  int searchHeight, footerHeight;                               // 26
  int orderLabelSide;                                           // 22
  double orderGlyphFont, searchTextFont, largeFooterGlyphFont;  // 12
  double searchGlyphFont, footerCountFont;                      // 11
  double smallFooterGlyphFont;                                  // 9
  // Items.
  double usageBadgeFont;         // 9
  int usageBadgeMinWidth;        // 16
  int badgeHeight;               // 15 (usage minimum height, offline height)
  double offlineBadgeFont;       // 8.5
  double smallOfflineGlyphFont;  // 11
  double largeOfflineGlyphFont;  // 22
  // Grid and list.
  double itemFont;                    // 11
  int rowHeight, listThumbWidth;      // 30
  int listThumbHeight;                // 20
  double dimensionsFont, headerFont;  // 10
  int headerHeight;                   // 22
  int sizeColumn;                     // 64
  int takenColumn;                    // 122
  int usesColumn;                     // 36
  double chevronFont;                 // 7
};

// The grid: one adaptive column definition from the thumbnail size to 1.6 times it.
struct BinGridLayout {
  static constexpr int inset = 10;
  static constexpr int columnSpacing = 10;
  static constexpr int rowSpacing = 12;
  static constexpr int nameSpacing = 5;
  static constexpr double maxColumnFactor = 1.6;
  static constexpr double thumbnailAspect = 1.6;

  // `width` is the width of the scrolled area, `nameHeight` the height of the file name's line.
  static BinGridLayout make(double width, double thumbnailSize, int nameHeight);

  int columns = 1;
  double columnWidth = 0;
  double thumbnailHeight = 0;
  double cellHeight = 0;

  std::int64_t lineCount(std::int64_t items) const;
  double contentHeight(std::int64_t items) const;
  // The cell of item `row`, in content coordinates (rounded outward to whole points).
  QRectF cell(std::int64_t row) const;
  // The item under a content point, or -1 for the space between and after the cells.
  std::int64_t itemAt(double x, double y, std::int64_t items) const;
  // The first and one past the last item whose cells meet the band y0…y1.
  std::pair<std::int64_t, std::int64_t> itemsIn(double y0, double y1, std::int64_t items) const;

  bool operator==(const BinGridLayout&) const = default;
};

// Which optional columns a list of this width shows.
struct BinListColumns {
  static constexpr double sizeWidth = 320;
  static constexpr double dateWidth = 440;
  static BinListColumns forWidth(double width) { return {width >= sizeWidth, width >= dateWidth}; }

  bool size = false;
  bool date = false;

  bool operator==(const BinListColumns&) const = default;
};

// Where each part of a list row lies, in row coordinates.
struct BinListRowLayout {
  static constexpr int leadingInset = 6;
  static constexpr int trailingInset = 10;
  static constexpr int thumbnailGap = 8;
  static constexpr int takenGap = 10;

  static BinListRowLayout make(const BinMetrics& metrics, int width, BinListColumns columns);

  QRect thumbnail, name, size, taken, uses;
};

}  // namespace quorvale::app
