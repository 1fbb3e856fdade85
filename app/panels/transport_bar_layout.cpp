/*
 * Places three groups side by side from their size hints and reports the size they need together.
 * The hints are measured once and cached until invalidate(), which adding or taking an item also
 * calls, so sizeHint() and setGeometry() work from the same numbers. The arithmetic is in the
 * static place(), which needs no widgets.
 */
#include "app/panels/transport_bar_layout.hpp"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quorvale::app {

TransportBarLayout::TransportBarLayout(double gap, QWidget* parent) : QLayout(parent), gap_(gap) {
  setContentsMargins(0, 0, 0, 0);
}

// Deletes the items, which the layout owns; the widgets behind them belong to their parent widget.
TransportBarLayout::~TransportBarLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

std::vector<QRectF> TransportBarLayout::place(const QRectF& bounds, std::span<const QSizeF> sizes,
                                              double gap) {
  if (sizes.size() != 3) return {};
  const double w0 = sizes[0].width(), w1 = sizes[1].width(), w2 = sizes[2].width();
  const double centred = bounds.center().x() - w1 / 2;
  const double balanced =
      bounds.left() + w0 + gap + std::max(0.0, bounds.width() - w0 - w1 - w2 - 2 * gap) / 2;
  // In 580 with groups of 120, 150 and 200, centred is 215 and ends at 365, within the limit of
  // 372. A last group of 220 lowers the limit to 352, so half of the spare 74 is added to 128,
  // giving 165.
  const bool fits =
      centred >= bounds.left() + w0 + gap && centred + w1 <= bounds.right() - w2 - gap;
  const double x1 = fits ? centred : balanced;
  const double midY = bounds.center().y();
  auto at = [&](double x, const QSizeF& size) {
    return QRectF(QPointF(x, midY - size.height() / 2), size);
  };
  return {at(bounds.left(), sizes[0]), at(x1, sizes[1]), at(bounds.right() - w2, sizes[2])};
}

void TransportBarLayout::addItem(QLayoutItem* item) {
  items_.append(item);
  invalidate();
}

QLayoutItem* TransportBarLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* TransportBarLayout::takeAt(int index) {
  if (index < 0 || index >= items_.size()) return nullptr;
  QLayoutItem* item = items_.takeAt(index);
  invalidate();
  return item;
}

const std::vector<QSizeF>& TransportBarLayout::sizes() const {
  if (!cache_) {
    cache_.emplace();
    for (QLayoutItem* item : items_) cache_->push_back(QSizeF(item->sizeHint()));
  }
  return *cache_;
}

void TransportBarLayout::invalidate() {
  cache_.reset();
  // The base call posts the layout request that TransportBar's event filter listens for.
  QLayout::invalidate();
}

QSize TransportBarLayout::sizeHint() const {
  const auto& cached = sizes();
  double width = 0, height = 0;
  for (const QSizeF& size : cached) {
    width += size.width();
    height = std::max(height, size.height());
  }
  // The guard also keeps the unsigned count of an empty layout from wrapping round at 0 - 1.
  if (cached.size() > 1) width += gap_ * static_cast<double>(cached.size() - 1);
  return {static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height))};
}

void TransportBarLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const auto& cached = sizes();
  if (items_.size() != 3) return;
  const auto frames = place(QRectF(rect), cached, gap_);
  // Positions can be fractional when the spare room is halved: 165.5 becomes 166.
  for (std::size_t i = 0; i < frames.size(); ++i)
    items_.at(static_cast<int>(i))
        ->setGeometry(QRect(QPoint(static_cast<int>(std::lround(frames[i].x())),
                                   static_cast<int>(std::lround(frames[i].y()))),
                            frames[i].size().toSize()));
}

}  // namespace quorvale::app
