/*
 * Lays out the bin's assets as a grid, paints each cell and answers tooltips over its badges. The
 * view owns the geometry and the font and badge sizes, rebuilt together in relayout(); the
 * delegate keeps no state of its own and reads both through its view reference. parts() is the one
 * place that splits a cell into rectangles, and paint() and helpEvent() both use it, so a badge
 * responds to the pointer exactly where it was drawn. The view answers in unscrolled content
 * coordinates, and BinItemView subtracts the scroll offset before painting.
 */
#include "app/bin/bin_grid.hpp"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {
constexpr double badgeInset = 4;
// Used both for the picture's rounded corners and for the border over them, so the two curves
// coincide.
constexpr double thumbnailRadius = 4;
}  // namespace

// The constructor must only store the reference: the view builds this member before its own
// metrics and layout exist.
BinGridDelegate::BinGridDelegate(BinGridView& view) : QAbstractItemDelegate(&view), view_(view) {}

// One answer serves every cell, so both arguments are ignored. Rounding up keeps a fractional cell
// whole: a column 152.5 wide gives 153.
QSize BinGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  const BinGridLayout& layout = view_.gridLayout();
  return QSize(static_cast<int>(std::ceil(layout.columnWidth)),
               static_cast<int>(std::ceil(layout.cellHeight)));
}

// A badge that does not apply keeps its default, empty rectangle. paint() skips it by isEmpty(),
// and contains() is false for it in helpEvent().
BinGridDelegate::Parts BinGridDelegate::parts(const QRectF& cell, const QModelIndex& index) const {
  const BinGridLayout& layout = view_.gridLayout();
  const BinMetrics& metrics = view_.metrics();
  Parts parts;
  parts.thumbnail = QRectF(cell.left(), cell.top(), cell.width(), layout.thumbnailHeight);
  parts.name = QRectF(cell.left() + 1, parts.thumbnail.bottom() + BinGridLayout::nameSpacing,
                      cell.width() - 2,
                      cell.bottom() - parts.thumbnail.bottom() - BinGridLayout::nameSpacing);
  const std::int64_t usage = index.data(BinItemModel::UsageRole).toLongLong();
  if (usage >= 1) {
    const QSizeF size = BinItemPainting::usageBadgeSize(view_.viewport(), usage, metrics);
    // Placed from the right edge because the badge widens with its count: for a right edge at 200
    // and a badge 30 wide, it starts at 200 - 4 - 30 = 166.
    parts.usage = QRectF(QPointF(parts.thumbnail.right() - badgeInset - size.width(),
                                 parts.thumbnail.top() + badgeInset),
                         size);
  }
  if (index.data(BinItemModel::OfflineRole).toBool()) {
    const QSizeF size = BinItemPainting::offlineBadgeSize(view_.viewport(), metrics);
    parts.offline = QRectF(parts.thumbnail.topLeft() + QPointF(badgeInset, badgeInset), size);
  }
  return parts;
}

void BinGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
  const MediaAsset* asset = view_.binModel().asset(index.row());
  if (!asset) return;
  const BinMetrics& metrics = view_.metrics();
  const QWidget* widget = view_.viewport();
  const bool selected = view_.binModel().isSelected(index.row());
  const bool offline = view_.binModel().isOffline(index.row());
  const Parts p = parts(QRectF(option.rect), index);

  // The order is the stacking: picture, then border, then badges, each over the one before.
  BinItemPainting::paintThumbnail(*painter, widget, view_.tiles(), *asset,
                                  ThumbnailStore::Size::large, offline, p.thumbnail,
                                  thumbnailRadius, metrics);
  if (selected) {
    paintRoundedRect(*painter, p.thumbnail, thumbnailRadius, Qt::transparent, Theme::accent, 2);
  } else {
    paintRoundedRect(*painter, p.thumbnail, thumbnailRadius, Qt::transparent, Theme::separator, 1);
  }
  if (!p.usage.isEmpty()) {
    BinItemPainting::paintUsageBadge(*painter, widget, p.usage, view_.binModel().usage(index.row()),
                                     metrics);
  }
  if (!p.offline.isEmpty())
    BinItemPainting::paintOfflineBadge(*painter, widget, p.offline, metrics);

  const QFont& font = KitFonts::font(widget, metrics.itemFont);
  painter->setFont(font);
  painter->setPen(selected ? Theme::textPrimary : Theme::textSecondary);
  const QString name = QString::fromStdString(asset->fileName);
  const QFontMetrics fm(font);
  const int width = static_cast<int>(p.name.width());
  // Eliding in the middle keeps both the start of the name and its extension readable.
  const QString shown =
      fm.horizontalAdvance(name) <= width ? name : fm.elidedText(name, Qt::ElideMiddle, width);
  painter->drawText(p.name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
}

// Returns true for a tooltip request over any valid cell, even off the badges, where it hides a
// tip left from before. The usage badge is tested first, so it wins if the two badges overlap in a
// narrow cell.
bool BinGridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView*,
                                const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::ToolTip || !index.isValid()) return false;
  const Parts p = parts(QRectF(option.rect), index);
  const QPointF at = event->pos();
  QString text;
  if (p.usage.contains(at)) {
    text = BinItemPainting::usageHelp(index.data(BinItemModel::UsageRole).toLongLong());
  } else if (p.offline.contains(at)) {
    const Workspace& workspace = view_.binModel().workspace();
    const MediaAsset* asset = view_.binModel().asset(index.row());
    if (asset)
      text = BinItemPainting::offlineHelp(
          *asset, workspace.mediaStatus(asset->id) == MediaStatus::unreadable);
  }
  if (text.isEmpty()) {
    QToolTip::hideText();
    return true;
  }
  QToolTip::showText(event->globalPos(), text, view_.viewport());
  return true;
}

BinGridView::BinGridView(BinItemModel& model, BinServices services, QWidget* parent)
    : BinItemView(model, std::move(services), parent), delegate_(*this), metrics_(currentSizes()) {
  setObjectName(QStringLiteral("bin.grid"));
  setAccessibleName(QStringLiteral("Media grid"));
  setItemDelegate(&delegate_);
  connect(&model.workspace().preferences(), &Preferences::binThumbnailSizeChanged, this,
          &BinGridView::layoutChanged);
  // The first layout has to be made here, since a virtual call from the base constructor would not
  // reach this class's relayout().
  relayout();
}

void BinGridView::relayout() {
  // Metrics come first: they choose the font whose height goes into the layout.
  metrics_ = BinMetrics(currentSizes());
  const QFontMetrics fm(KitFonts::font(viewport(), metrics_.itemFont));
  const BinGridLayout next = BinGridLayout::make(
      viewport()->width(), binModel().workspace().preferences().binThumbnailSize(), fm.height());
  // Tiles are keyed by pixel size, so after a geometry change the old ones would mostly take up
  // budget. An unchanged layout, as after a search, keeps them.
  if (next != layout_) tiles().clear();
  layout_ = next;
}

QRect BinGridView::itemRect(int row) const {
  // Grows to whole pixels: a cell from 100.5 to 180.5 becomes 100 to 181, so no edge is cut off.
  return layout_.cell(row).toAlignedRect();
}

int BinGridView::itemAt(QPoint point) const {
  return static_cast<int>(layout_.itemAt(point.x(), point.y(), binModel().rowCount()));
}

int BinGridView::contentHeight() const {
  return static_cast<int>(std::ceil(layout_.contentHeight(binModel().rowCount())));
}

std::pair<int, int> BinGridView::rowsIn(int y0, int y1) const {
  // The range is half-open: paintEvent() stops before `last`.
  const auto [first, last] = layout_.itemsIn(y0, y1, binModel().rowCount());
  return {static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace quorvale::app
