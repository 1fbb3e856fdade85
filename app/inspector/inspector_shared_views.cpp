/*
 * Draws the tile rows that name what a tab edits, and wraps the view shown when there is nothing
 * to edit. TileRow does the measuring and painting: its size hint and rectangles follow the
 * current text scale, and paintEvent has the subclass fill the tile before it adds the hairline
 * and the two lines of text. InspectorContextHeader fills the tile with a thumbnail, the
 * transition glyph or a symbol, in that order of preference, and repaints when thumbnails or the
 * set of missing assets change.
 */
#include "app/inspector/inspector_shared_views.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/empty_state_view.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

QPainterPath transitionGlyphPath(const QRectF& r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.center());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  path.moveTo(r.right(), r.top());
  path.lineTo(r.center());
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

TileRow::TileRow(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  followTextScale(this);
}

void TileRow::setTexts(const QString& title, const QString& subtitle, QColor subtitleColour) {
  // Unchanged texts return early, so frequent refreshes cost no repaint and leave the accessible
  // name alone.
  if (title_ == title && subtitle_ == subtitle && subtitleColour_ == subtitleColour) return;
  title_ = title;
  subtitle_ = subtitle;
  subtitleColour_ = subtitleColour;
  setAccessibleName(title_ + QStringLiteral(", ") + subtitle_);
  update();
}

QFont TileRow::titleFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(12), FontWeight::semibold);
}

QFont TileRow::subtitleFont(const QWidget* widget) {
  return KitFonts::font(widget, currentSizes().font(10.5));
}

QSize TileRow::sizeHint() const {
  const Sizes sizes = currentSizes();
  const double text =
      QFontMetricsF(titleFont(this)).height() + 2 + QFontMetricsF(subtitleFont(this)).height();
  // The taller of the tile and the text block sets the height. With a 32-point tile, shorter text
  // and the context header's margins of 10 above and below, the row is 52 high.
  const int inner = std::max(sizes.length(32), static_cast<int>(std::ceil(text)));
  const QMargins margins = contentsMargins();
  return {margins.left() + sizes.length(48) + 10 + margins.right(),
          margins.top() + inner + margins.bottom()};
}

// A minimum width of 0 lets the row shrink with the panel; the texts are elided to fit. The height
// stays fixed at the hint.
QSize TileRow::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

QRectF TileRow::tileRect() const {
  const Sizes sizes = currentSizes();
  const QRect inner = contentsRect();
  return {static_cast<double>(inner.left()),
          inner.top() + (inner.height() - sizes.length(32)) / 2.0,
          static_cast<double>(sizes.length(48)), static_cast<double>(sizes.length(32))};
}

QRectF TileRow::titleRect() const {
  const QRectF tile = tileRect();
  const double left = tile.right() + 10;
  // QRect::right() is one less than the true right edge, hence the + 1. The room stops at 0 when
  // the row is narrower than its tile and gap.
  const double room = std::max(0.0, contentsRect().right() + 1 - left);
  const QFontMetricsF title(titleFont(this)), subtitle(subtitleFont(this));
  const double block = title.height() + 2 + subtitle.height();
  return {left, contentsRect().top() + (contentsRect().height() - block) / 2, room, title.height()};
}

QRectF TileRow::subtitleRect() const {
  const QRectF title = titleRect();
  return {title.left(), title.bottom() + 2, title.width(),
          QFontMetricsF(subtitleFont(this)).height()};
}

void TileRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF tile = tileRect();
  paintTile(painter, tile);
  // The hairline goes on after the subclass has filled the tile, or the fill would cover it.
  paintRoundedRect(painter, tile, 3, Qt::transparent, Theme::separator);

  const QRectF titleBox = titleRect();
  const QRectF subtitleBox = subtitleRect();
  const QFont title = titleFont(this);
  const QFont subtitle = subtitleFont(this);
  painter.setFont(title);
  painter.setPen(Theme::textPrimary);
  painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(title).elidedText(title_, Qt::ElideMiddle, titleBox.width()));
  painter.setFont(subtitle);
  painter.setPen(subtitleColour_);
  painter.drawText(
      subtitleBox, Qt::AlignLeft | Qt::AlignVCenter,
      QFontMetricsF(subtitle).elidedText(subtitle_, Qt::ElideRight, subtitleBox.width()));
}

InspectorContextHeader::InspectorContextHeader(Workspace& workspace, QWidget* parent)
    : TileRow(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.contextHeader"));
  setContentsMargins(12, 10, 12, 10);
  connect(&workspace_.thumbnails(), &ThumbnailStore::generationChanged, this,
          qOverload<>(&QWidget::update));
  connect(&workspace_, &Workspace::missingAssetIDsChanged, this, qOverload<>(&QWidget::update));
}

void InspectorContextHeader::setContext(std::string icon, const QString& title,
                                        const QString& subtitle, std::optional<MediaAsset> asset) {
  if (icon_ != icon || asset_ != asset) {
    icon_ = std::move(icon);
    asset_ = std::move(asset);
    update();
  }
  // Outside the check above, because the texts can change while the icon and asset stay the same;
  // setTexts makes its own comparison.
  setTexts(title, subtitle, Theme::textSecondary);
}

// Gives a null image when there is no asset or its id is among the missing ones, which sends
// paintTile on to the glyph or symbol.
QImage InspectorContextHeader::thumbnail() const {
  if (!asset_ || workspace_.missingAssetIDs().contains(asset_->id)) return {};
  return workspace_.thumbnails().image(*asset_, ThumbnailStore::Size::small);
}

bool InspectorContextHeader::showsThumbnail() const {
  return !thumbnail().isNull();
}

void InspectorContextHeader::paintTile(QPainter& painter, const QRectF& tile) const {
  QPainterPath clip;
  clip.addRoundedRect(tile, 3, 3);
  painter.fillPath(clip, Theme::background);
  const QImage image = thumbnail();
  if (!image.isNull()) {
    // The clip is undone by restore, since paintEvent goes on to draw the hairline and the texts
    // with this same painter.
    painter.save();
    painter.setClipPath(clip);
    // Scales the image to cover the tile and centres it, so the overflow is cut off evenly. A 1600
    // × 900 image on a 48 × 32 tile becomes about 56.9 × 32, losing some 4.4 on each side.
    const QSizeF filled = QSizeF(image.size()).scaled(tile.size(), Qt::KeepAspectRatioByExpanding);
    painter.drawImage(
        QRectF(tile.center().x() - filled.width() / 2, tile.center().y() - filled.height() / 2,
               filled.width(), filled.height()),
        image);
    painter.restore();
  } else if (icon_ == transitionIcon) {
    const QRectF glyph(tile.center().x() - 8, tile.center().y() - 6, 16, 12);
    painter.fillPath(transitionGlyphPath(glyph), Theme::textSecondary);
  } else if (!icon_.empty()) {
    paintSymbol(painter, this, icon_, tile, currentSizes().font(13), Theme::textTertiary);
  }
}

InspectorEmptyState::InspectorEmptyState(std::string systemImage, const QString& title,
                                         const QString& message, QWidget* parent)
    : QWidget(parent), view_(new EmptyStateView(std::move(systemImage), title, message, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(22, 36, 22, 36);
  layout->addWidget(view_, 0, Qt::AlignHCenter | Qt::AlignTop);
}

void InspectorEmptyState::addAction(QWidget* action) {
  view_->addAction(action);
}

}  // namespace quorvale::app
