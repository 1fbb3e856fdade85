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

InspectorContextHeader::InspectorContextHeader(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.contextHeader"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&workspace_.thumbnails(), &ThumbnailStore::generationChanged, this,
          qOverload<>(&QWidget::update));
  connect(&workspace_, &Workspace::missingAssetIDsChanged, this, qOverload<>(&QWidget::update));
  followTextScale(this);
}

void InspectorContextHeader::setContext(std::string icon, const QString& title,
                                        const QString& subtitle, std::optional<MediaAsset> asset) {
  if (icon_ == icon && title_ == title && subtitle_ == subtitle && asset_ == asset) return;
  icon_ = std::move(icon);
  title_ = title;
  subtitle_ = subtitle;
  asset_ = std::move(asset);
  setAccessibleName(title_ + QStringLiteral(", ") + subtitle_);
  update();
}

QImage InspectorContextHeader::thumbnail() const {
  if (!asset_ || workspace_.missingAssetIDs().contains(asset_->id)) return {};
  return workspace_.thumbnails().image(*asset_, ThumbnailStore::Size::small);
}

bool InspectorContextHeader::showsThumbnail() const {
  return !thumbnail().isNull();
}

QSize InspectorContextHeader::sizeHint() const {
  const Sizes sizes = currentSizes();
  const double text = QFontMetricsF(KitFonts::font(this, sizes.font(12))).height() + 2 +
                      QFontMetricsF(KitFonts::font(this, sizes.font(10.5))).height();
  const int inner = std::max(sizes.length(32), static_cast<int>(std::ceil(text)));
  return {sizes.length(48) + 34, inner + 20};
}

QSize InspectorContextHeader::minimumSizeHint() const {
  return {0, sizeHint().height()};
}

void InspectorContextHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const Sizes sizes = currentSizes();
  const QRectF tile(12, (height() - sizes.length(32)) / 2.0, sizes.length(48), sizes.length(32));

  QPainterPath clip;
  clip.addRoundedRect(tile, 3, 3);
  painter.fillPath(clip, Theme::background);
  const QImage image = thumbnail();
  if (!image.isNull()) {
    painter.save();
    painter.setClipPath(clip);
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
    paintSymbol(painter, this, icon_, tile, sizes.font(13), Theme::textTertiary);
  }
  paintRoundedRect(painter, tile, 3, Qt::transparent, Theme::separator);

  const double left = tile.right() + 10;
  const double room = std::max(0.0, width() - left - 12);
  const QFont& titleFont = KitFonts::font(this, sizes.font(12), FontWeight::semibold);
  const QFont& subtitleFont = KitFonts::font(this, sizes.font(10.5));
  const QFontMetricsF titleMetrics(titleFont), subtitleMetrics(subtitleFont);
  const double block = titleMetrics.height() + 2 + subtitleMetrics.height();
  const double top = (height() - block) / 2;
  painter.setFont(titleFont);
  painter.setPen(Theme::textPrimary);
  painter.drawText(QRectF(left, top, room, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(title_, Qt::ElideMiddle, room));
  painter.setFont(subtitleFont);
  painter.setPen(Theme::textSecondary);
  painter.drawText(QRectF(left, top + titleMetrics.height() + 2, room, subtitleMetrics.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   subtitleMetrics.elidedText(subtitle_, Qt::ElideRight, room));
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
