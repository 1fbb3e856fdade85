/*
 * Checks the size table and the layout arithmetic of the bin without building a widget. Sizes are
 * compared with known values at three text scales, the grid is swept over many widths and then
 * asked to find its own cells again, and the list columns are tried at the widths where they
 * appear. The tests share no state, so their order does not matter.
 */
#include "app/bin/bin_metrics.hpp"

#include <gtest/gtest.h>

namespace quorvale::app {
namespace {

// Lengths land on the nearest whole point and fonts on the nearest half point, halves going up: at
// 1.25 the 30-point row is 37.5 and becomes 38, at 1.1 the 8.5-point offline font is 9.35 and
// becomes 9.5. A changed base value has to be carried into all three rows.
TEST(BinMetrics, FollowTheTextSizeTables) {
  const struct {
    double scale;
    int search, orderSide, row, thumbHeight, header, size, taken, uses, badgeWidth, badgeHeight;
    double usageFont, offlineFont, largeGlyph, chevron, smallFooterGlyph;
  } cases[] = {
      {1.0, 26, 22, 30, 20, 22, 64, 122, 36, 16, 15, 9, 8.5, 22, 7, 9},
      {1.1, 29, 24, 33, 22, 24, 70, 134, 40, 18, 17, 10, 9.5, 24, 7.5, 10},
      {1.25, 33, 28, 38, 25, 28, 80, 153, 45, 20, 19, 11.5, 10.5, 27.5, 9, 11.5},
  };
  for (const auto& c : cases) {
    const BinMetrics m(Sizes{c.scale});
    EXPECT_EQ(m.searchHeight, c.search) << c.scale;
    EXPECT_EQ(m.footerHeight, c.search) << c.scale;
    EXPECT_EQ(m.orderLabelSide, c.orderSide) << c.scale;
    EXPECT_EQ(m.rowHeight, c.row) << c.scale;
    EXPECT_EQ(m.listThumbWidth, c.row) << c.scale;
    EXPECT_EQ(m.listThumbHeight, c.thumbHeight) << c.scale;
    EXPECT_EQ(m.headerHeight, c.header) << c.scale;
    EXPECT_EQ(m.sizeColumn, c.size) << c.scale;
    EXPECT_EQ(m.takenColumn, c.taken) << c.scale;
    EXPECT_EQ(m.usesColumn, c.uses) << c.scale;
    EXPECT_EQ(m.usageBadgeMinWidth, c.badgeWidth) << c.scale;
    EXPECT_EQ(m.badgeHeight, c.badgeHeight) << c.scale;
    // Half points have an exact binary form, so the fonts can be compared without a tolerance.
    EXPECT_EQ(m.usageBadgeFont, c.usageFont) << c.scale;
    EXPECT_EQ(m.offlineBadgeFont, c.offlineFont) << c.scale;
    EXPECT_EQ(m.largeOfflineGlyphFont, c.largeGlyph) << c.scale;
    EXPECT_EQ(m.chevronFont, c.chevron) << c.scale;
    EXPECT_EQ(m.smallFooterGlyphFont, c.smallFooterGlyph) << c.scale;
  }
}

TEST(BinGridLayout, ColumnsStayWithinTheAdaptiveBoundsAtEveryWidth) {
  for (double thumbnail : {72.0, 96.0, 150.0, 220.0}) {
    // The sweep starts where two columns just fit: 20 points of insets, 10 of spacing and two
    // thumbnails. With a single column the free width can pass 1.6 times the thumbnail size.
    for (double width = 2 * thumbnail + 30; width <= 1600; width += 7) {
      const BinGridLayout grid = BinGridLayout::make(width, thumbnail, 14);
      EXPECT_GE(grid.columnWidth, thumbnail - 1e-9) << width;
      EXPECT_LE(grid.columnWidth, thumbnail * 1.6 + 1e-9) << width;
      EXPECT_DOUBLE_EQ(grid.thumbnailHeight, grid.columnWidth / 1.6);
      EXPECT_DOUBLE_EQ(grid.cellHeight, grid.thumbnailHeight + 5 + 14);
      // The columns fit between the insets, and one more would not.
      const double used = grid.columns * grid.columnWidth + (grid.columns - 1) * 10.0;
      EXPECT_LE(used, width - 20 + 1e-9) << width;
      EXPECT_GT((grid.columns + 1) * thumbnail + grid.columns * 10.0, width - 20) << width;
    }
  }
  // At 96 pt: a 330-point grid holds three columns of (310 − 20) ÷ 3 points.
  const BinGridLayout three = BinGridLayout::make(330, 96, 14);
  EXPECT_EQ(three.columns, 3);
  EXPECT_NEAR(three.columnWidth, (310.0 - 20) / 3, 1e-9);
}

TEST(BinGridLayout, HitTestingAndBandsAgreeWithTheCells) {
  // 480 points between the insets hold four columns of 112.5 points, so 23 items fill five lines
  // and three cells of a sixth.
  const BinGridLayout grid = BinGridLayout::make(500, 96, 14);
  const std::int64_t items = 23;
  for (std::int64_t row = 0; row < items; ++row) {
    const QRectF cell = grid.cell(row);
    EXPECT_EQ(grid.itemAt(cell.center().x(), cell.center().y(), items), row);
    // The band runs over the cell's own top and bottom, so the half-open range has to contain the
    // row itself.
    const auto [first, last] = grid.itemsIn(cell.top(), cell.bottom(), items);
    EXPECT_LE(first, row);
    EXPECT_GT(last, row);
  }
  // Gaps, insets and the space after the last item belong to no item.
  const QRectF first = grid.cell(0);
  // Cells are rounded outward by less than a point, so 5 points into the 10-point column gap and 6
  // into the 12-point line gap are still clear of both neighbours.
  EXPECT_EQ(grid.itemAt(first.right() + 5, first.center().y(), items), -1);
  EXPECT_EQ(grid.itemAt(first.center().x(), first.bottom() + 6, items), -1);
  EXPECT_EQ(grid.itemAt(5, 5, items), -1);
  // Index 23 is the free fourth cell of the last line: a place the grid can compute but where no
  // item lies.
  EXPECT_EQ(grid.itemAt(grid.cell(items).center().x(), grid.cell(items).center().y(), items), -1);
  const auto lines = static_cast<double>(grid.lineCount(items));
  EXPECT_DOUBLE_EQ(grid.contentHeight(items), 20 + lines * grid.cellHeight + (lines - 1) * 12);
  // An empty grid is a case of its own, as the formula above would give 20 − 12 = 8 points for no
  // lines.
  EXPECT_EQ(grid.contentHeight(0), 0);
}

TEST(BinListColumns, AppearAt320And440Points) {
  EXPECT_EQ(BinListColumns::forWidth(319), (BinListColumns{false, false}));
  EXPECT_EQ(BinListColumns::forWidth(320), (BinListColumns{true, false}));
  EXPECT_EQ(BinListColumns::forWidth(439), (BinListColumns{true, false}));
  EXPECT_EQ(BinListColumns::forWidth(440), (BinListColumns{true, true}));

  const BinMetrics m(Sizes{1.0});
  const BinListRowLayout wide = BinListRowLayout::make(m, 440, {true, true});
  EXPECT_EQ(wide.thumbnail.left(), 6);
  EXPECT_EQ(wide.name.left(), 6 + 30 + 8);
  // QRect::right() is the last point inside the rectangle, so 1 is added to get the edge where the
  // next part starts.
  EXPECT_EQ(wide.uses.right() + 1, 440 - 10);
  EXPECT_EQ(wide.taken.right() + 1, wide.uses.left());
  EXPECT_EQ(wide.size.right() + 1 + 10, wide.taken.left());
  EXPECT_EQ(wide.name.right() + 1, wide.size.left());
  const BinListRowLayout narrow = BinListRowLayout::make(m, 319, {false, false});
  // Hidden columns leave no gap behind: the name runs right up to the uses column.
  EXPECT_EQ(narrow.name.right() + 1, narrow.uses.left());
}

}  // namespace
}  // namespace quorvale::app
