#include "devmodes/selfcheck/perf/bin_scroll_view.hpp"

#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::devmodes::perf {

QAbstractScrollArea* binScrollView(QWidget* content, double binWidth) {
  QAbstractScrollArea* tallest = nullptr;
  for (QAbstractScrollArea* area : selfcheck::scrollAreas(content)) {
    if (!area->isVisible() || area->window() != content->window()) continue;
    const QRect inContent(area->mapTo(content, QPoint(0, 0)), area->size());
    if (static_cast<double>(inContent.x() + inContent.width()) > binWidth + 12) continue;
    if (tallest == nullptr || area->height() > tallest->height()) tallest = area;
  }
  return tallest;
}

double scrollRange(const QScrollBar& bar) {
  const int range = bar.maximum() - bar.minimum();
  return range > 0 ? static_cast<double>(range) : 0.0;
}

}  // namespace quorvale::devmodes::perf
