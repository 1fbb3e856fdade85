/*
 * Draws the parts of a bin item and caches scaled pictures so that repainting needs no new
 * scaling. paintThumbnail() asks the tile cache for a picture in device pixels; the cache asks the
 * store for the source and scales only when it holds no match. Without a tile, the plain box is
 * drawn with a glyph where one applies. Each badge comes as a size function and a paint function
 * sharing one font: callers measure with the first, place the rectangle, and hand it to the
 * second.
 */
#include "app/bin/bin_item_painting.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/theme.hpp"
#include "core/media/metadata_reader.hpp"

namespace quorvale::app {

// Costs are counted in KiB, so the default 96 MiB becomes 98304. The floor of 1 keeps a budget
// under 1024 bytes from shifting down to 0.
BinThumbnailTiles::BinThumbnailTiles(ThumbnailStore& store, std::int64_t budgetBytes)
    : store_(store), tiles_(static_cast<qsizetype>(std::max<std::int64_t>(1, budgetBytes >> 10))) {}

QImage BinThumbnailTiles::tile(const MediaAsset& asset, ThumbnailStore::Size size, QSize pixels,
                               double radius) {
  // The store is asked even when a tile is kept, since the source's cacheKey() is what shows
  // whether that tile is still current.
  const QImage source = store_.image(asset, size);
  if (source.isNull() || pixels.isEmpty()) return {};
  // The U+001F control character keeps the fields from running into each other, as it hardly
  // occurs in a path.
  const QString key = QString::fromStdString(asset.path) + QChar(u'\x1f') +
                      QString::number(static_cast<std::int64_t>(size)) + QChar(u'\x1f') +
                      QString::number(pixels.width()) + u'x' + QString::number(pixels.height());
  // The key alone is not enough: a reloaded picture has the same path and size but another
  // cacheKey(), and its old tile must not be reused.
  if (Tile* kept = tiles_.object(key); kept && kept->sourceKey == source.cacheKey()) {
    return kept->image;
  }
  // Scale into a premultiplied tile clipped to the rounded shape once, so painting it later is
  // a plain blit. The photo keeps its shape: it fills the tile and the overhang is cropped.
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, and the corners outside the clip are never painted, so
  // they must be cleared here.
  image.fill(Qt::transparent);
  {
    // This scope ends the painter before the image is copied into the cache; copying a QImage that
    // is still being painted on makes a deep copy.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    painter.setClipPath(shape);
    // Shows through where the photo itself is transparent.
    painter.fillRect(image.rect(), Theme::background);
    paintImageFilling(painter, source, QRectF(image.rect()));
  }
  ++scales_;
  // A 400 by 300 tile is 480000 bytes and costs 468. The floor of 1 gives tiles under 1 KiB some
  // weight, or they would never count towards the budget.
  const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() >> 10);
  // QCache owns the tile, replaces an older one under the same key, and may delete this one at
  // once if it exceeds the budget. The returned image shares the pixels by reference count and
  // survives that.
  tiles_.insert(key, new Tile{image, source.cacheKey()}, cost);
  return image;
}

bool BinThumbnailTiles::hasFailed(const MediaAsset& asset, ThumbnailStore::Size size) const {
  return store_.hasFailed({asset.path, size});
}

namespace BinItemPainting {

void paintThumbnail(QPainter& painter, const QWidget* widget, BinThumbnailTiles& tiles,
                    const MediaAsset& asset, ThumbnailStore::Size size, bool offline,
                    const QRectF& rect, double radius, const BinMetrics& metrics) {
  const bool large = size == ThumbnailStore::Size::large;
  // An offline asset goes straight to the glyph, even if the store still has its picture.
  if (!offline) {
    const qreal ratio = widget ? widget->devicePixelRatioF() : 1.0;
    const QRect aligned = rect.toAlignedRect();
    // Size and radius are scaled to device pixels for sharpness: at a ratio of 2, a 150 by 100 box
    // with radius 4 asks for 300 by 200 with radius 8. Drawing it into the logical rectangle then
    // maps pixel to pixel.
    const QImage image = tiles.tile(asset, size, aligned.size() * ratio, radius * ratio);
    if (!image.isNull()) {
      painter.drawImage(QRectF(aligned), image);
      return;
    }
  }
  paintRoundedRect(painter, rect, radius, Theme::background);
  // A picture that is neither offline nor failed is still on its way and gets the bare box; the
  // view repaints when the store signals generationChanged.
  if (offline) {
    paintSymbol(painter, widget, "photo.badge.exclamationmark", rect,
                large ? metrics.largeOfflineGlyphFont : metrics.smallOfflineGlyphFont,
                Theme::withOpacity(Theme::danger, 0.8));
  } else if (tiles.hasFailed(asset, size)) {
    paintSymbol(painter, widget, "exclamationmark.triangle", rect,
                large ? metrics.largeOfflineGlyphFont : metrics.smallOfflineGlyphFont,
                Theme::textTertiary);
  }
}

namespace {

constexpr double badgePadding = 5;

const QFont& usageFont(const QWidget* widget, const BinMetrics& metrics) {
  return KitFonts::font(widget, metrics.usageBadgeFont, FontWeight::bold, false, FontFace::digits);
}

QFont offlineFont(const QWidget* widget, const BinMetrics& metrics) {
  // A copy, so that the letter spacing does not reach other users of the shared font.
  QFont font = KitFonts::font(widget, metrics.offlineBadgeFont, FontWeight::bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
  return font;
}

void paintCapsule(QPainter& painter, const QRectF& rect, const QColor& fill) {
  // Half the height turns the ends into semicircles.
  const double radius = rect.height() / 2;
  paintRoundedRect(painter, rect, radius, fill);
}

}  // namespace

// The width follows the digits but has a minimum, so single digits do not give a sliver. Text 24
// wide needs 24 + 2 * 5 = 34.
QSizeF usageBadgeSize(const QWidget* widget, std::int64_t count, const BinMetrics& metrics) {
  const QFontMetricsF fm(usageFont(widget, metrics));
  const double text = fm.horizontalAdvance(QString::number(count));
  return {std::max<double>(metrics.usageBadgeMinWidth, text + 2 * badgePadding),
          std::max<double>(metrics.badgeHeight, fm.height())};
}

// `count` must be the one that sized `rect`, or a longer number may not fit.
void paintUsageBadge(QPainter& painter, const QWidget* widget, const QRectF& rect,
                     std::int64_t count, const BinMetrics& metrics) {
  const double radius = rect.height() / 2;
  // The outline is black at 89 of 255, about 35 percent.
  paintRoundedRect(painter, rect, radius, Theme::clip, QColor(0, 0, 0, 89), 0.5);
  painter.setFont(usageFont(widget, metrics));
  painter.setPen(Qt::white);
  painter.drawText(rect, Qt::AlignCenter, QString::number(count));
}

QSizeF offlineBadgeSize(const QWidget* widget, const BinMetrics& metrics) {
  const QFontMetricsF fm(offlineFont(widget, metrics));
  // Measured with the spaced font: seven letters at 0.5 each add 3.5 to the width. The string must
  // match the one painted below.
  return {fm.horizontalAdvance(QStringLiteral("OFFLINE")) + 2 * badgePadding,
          static_cast<double>(metrics.badgeHeight)};
}

void paintOfflineBadge(QPainter& painter, const QWidget* widget, const QRectF& rect,
                       const BinMetrics& metrics) {
  paintCapsule(painter, rect, Theme::danger);
  painter.setFont(offlineFont(widget, metrics));
  painter.setPen(Qt::white);
  painter.drawText(rect, Qt::AlignCenter, QStringLiteral("OFFLINE"));
}

// Only 1 has its own wording. A count of 0 would read "Used 0 times", but the grid shows no badge
// below 1.
QString usageHelp(std::int64_t count) {
  return count == 1 ? QStringLiteral("Used once on the timeline")
                    : QStringLiteral("Used %1 times on the timeline").arg(count);
}

QString usageAccessibleName(std::int64_t count) {
  return count == 1 ? QStringLiteral("Used once") : QStringLiteral("Used %1 times").arg(count);
}

// An unreadable file takes its first sentence from the metadata reader's error for that path; the
// literal's leading space separates the hint that follows.
QString offlineHelp(const MediaAsset& asset, bool unreadable) {
  if (unreadable)
    return QString::fromStdString(MetadataReader::MetadataError{.path = asset.path}.message()) +
           QStringLiteral(" Right-click to relink it.");
  return QStringLiteral("The file isn't where the project expects it. Right-click to relink it.");
}

}  // namespace BinItemPainting
}  // namespace quorvale::app
