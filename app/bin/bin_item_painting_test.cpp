#include "app/bin/bin_item_painting.hpp"

#include <gtest/gtest.h>

#include <QPainter>

#include "app/kit/kit_test_support.hpp"
#include "app/platform/qt_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::near;

// A photo in three bands across its long side: red, then green over the middle half, then
// blue. A tile that keeps the photo's shape and crops it shows only green at its edges; a
// stretched one shows red and blue there.
QImage banded(QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  const bool portrait = size.height() > size.width();
  const int length = portrait ? size.height() : size.width();
  const QColor bands[] = {Qt::red, Qt::green, Qt::blue};
  const int edges[] = {0, length / 4, length * 3 / 4, length};
  for (int band = 0; band < 3; ++band) {
    const int from = edges[band], to = edges[band + 1];
    painter.fillRect(portrait ? QRect(0, from, size.width(), to - from)
                              : QRect(from, 0, to - from, size.height()),
                     bands[band]);
  }
  return image;
}

TEST(BinThumbnailTiles, APhotoFillsItsTileWithItsShapeKept) {
  struct Case {
    const char* what;
    QSize photo;
  };
  const Case cases[] = {{"a portrait photo", {90, 160}}, {"a panorama", {160, 30}}};
  qt_test::TestApplication application;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThumbnailStore store(16 << 20, [&](const MediaAsset&, std::int64_t) {
      return std::optional<QImage>(banded(c.photo));
    });
    BinThumbnailTiles tiles(store);
    MediaAsset asset;
    asset.path = "/photos/one.jpg";
    ASSERT_TRUE(qt_test::processEventsUntil(
        [&] { return !store.image(asset, ThumbnailStore::Size::small).isNull(); }));
    const QImage tile = tiles.tile(asset, ThumbnailStore::Size::small, {160, 100}, 0);
    ASSERT_EQ(tile.size(), QSize(160, 100));
    for (const QPoint edge : {QPoint(80, 1), QPoint(80, 98), QPoint(1, 50), QPoint(158, 50)})
      EXPECT_TRUE(near(tile.pixel(edge), Qt::green))
          << edge.x() << "," << edge.y() << " " << testing::describe(tile.pixel(edge));
  }
}

}  // namespace
}  // namespace quorvale::app
