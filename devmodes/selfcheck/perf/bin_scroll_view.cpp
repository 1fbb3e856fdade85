/*
 * Picks the bin's scroll view by its position, not by its identity: the pane's edge is worked out
 * first and then limits which scroll areas are candidates.
 */
#include "devmodes/selfcheck/perf/bin_scroll_view.hpp"

#include <algorithm>

#include "app/bin/media_bin_panel.hpp"
#include "devmodes/selfcheck/harness/view_finders.hpp"

namespace quorvale::devmodes::perf {

double binPaneEdge(QWidget* content, double binWidth) {
  double edge = binWidth;
  for (app::MediaBinPanel* panel : selfcheck::viewsOf<app::MediaBinPanel>(content)) {
    // With no visible panel the stored width stands.
    if (!panel->isVisible()) continue;
    edge = std::max(edge,
                    static_cast<double>(panel->mapTo(content, QPoint(0, 0)).x() + panel->width()));
  }
  return edge;
}

QAbstractScrollArea* binScrollView(QWidget* content, double binWidth) {
  QAbstractScrollArea* tallest = nullptr;
  if (content == nullptr) return nullptr;
  // A stored width of 260 and a panel ending at 300 give a limit of 312, so an area ending at 320
  // is left out.
  const double limit = binPaneEdge(content, binWidth) + 12;
  for (QAbstractScrollArea* area : selfcheck::scrollAreas(content)) {
    // An area in another window has no place in this content, so it is dropped before its position
    // is mapped.
    if (!area->isVisible() || area->window() != content->window()) continue;
    const QRect inContent(area->mapTo(content, QPoint(0, 0)), area->size());
    if (static_cast<double>(inContent.x() + inContent.width()) > limit) continue;
    if (tallest == nullptr || area->height() > tallest->height()) tallest = area;
  }
  return tallest;
}

double scrollRange(const QScrollBar& bar) {
  const int range = bar.maximum() - bar.minimum();
  return range > 0 ? static_cast<double>(range) : 0.0;
}

}  // namespace quorvale::devmodes::perf
