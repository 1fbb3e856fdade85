#pragma once

// The pieces every bin item is drawn from: the thumbnail (with the offline glyph, the failure
// triangle or nothing while it loads), the usage badge and the offline badge. Thumbnails are
// scaled once per cell size and kept, with their corners already rounded, so a scroll only
// blits them.

#include <QCache>
#include <QImage>
#include <QRectF>
#include <QString>
#include <cstdint>

#include "app/bin/bin_metrics.hpp"
#include "app/workspace/thumbnail_store.hpp"
#include "core/model/media_asset.hpp"

class QPainter;
class QWidget;

namespace quorvale::app {

// Scaled, corner-rounded thumbnails of one view, kept under a byte budget.
class BinThumbnailTiles {
 public:
  static constexpr std::int64_t defaultBudgetBytes = 96LL << 20;

  explicit BinThumbnailTiles(ThumbnailStore& store, std::int64_t budgetBytes = defaultBudgetBytes);

  // The asset's thumbnail filling `pixels` (centred, cropped, never stretched) with corners of
  // `radius` pixels, or a null image while the store has none. Asks the store, which queues
  // what it lacks.
  QImage tile(const MediaAsset& asset, ThumbnailStore::Size size, QSize pixels, double radius);
  bool hasFailed(const MediaAsset& asset, ThumbnailStore::Size size) const;
  std::int64_t scaleCount() const { return scales_; }
  void clear() { tiles_.clear(); }

 private:
  struct Tile {
    QImage image;
    qint64 sourceKey = 0;
  };
  ThumbnailStore& store_;
  QCache<QString, Tile> tiles_;
  std::int64_t scales_ = 0;
};

namespace BinItemPainting {

// The thumbnail box: the well colour over `rect`, then the picture, the offline glyph or the
// failure triangle.
void paintThumbnail(QPainter& painter, const QWidget* widget, BinThumbnailTiles& tiles,
                    const MediaAsset& asset, ThumbnailStore::Size size, bool offline,
                    const QRectF& rect, double radius, const BinMetrics& metrics);

QSizeF usageBadgeSize(const QWidget* widget, std::int64_t count, const BinMetrics& metrics);
void paintUsageBadge(QPainter& painter, const QWidget* widget, const QRectF& rect,
                     std::int64_t count, const BinMetrics& metrics);
QSizeF offlineBadgeSize(const QWidget* widget, const BinMetrics& metrics);
void paintOfflineBadge(QPainter& painter, const QWidget* widget, const QRectF& rect,
                       const BinMetrics& metrics);

QString usageHelp(std::int64_t count);
QString usageAccessibleName(std::int64_t count);
// The offline badge's help: where the file went, or, for a file that is in place but holds no
// picture (`unreadable`), that it isn't an image.
QString offlineHelp(const MediaAsset& asset, bool unreadable);

}  // namespace BinItemPainting
}  // namespace quorvale::app
